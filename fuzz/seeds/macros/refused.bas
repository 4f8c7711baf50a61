Sub Loops()
    For i = 1 To 10
        Debug.Print i
    Next i
    On Error Resume Next
    x = 2 ^ 3
End Sub
