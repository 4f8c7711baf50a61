Sub Deep(n)
    n = n + 1
    Deep n
End Sub

Function Wide(s)
    Wide = Wide(s & s) & Wide(s)
End Function
