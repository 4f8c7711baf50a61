' Work that doubles at each level: stopped by the bound on statements.
Sub Spread(n)
    If n > 0 Then
        Spread n - 1
        Spread n - 1
    End If
End Sub

Function Values()
    Values = Left("abc", -1) & Range("A1").Value & Cells(2, 3).Value + 1
    Values = CStr(Range("B1")) & Len(Null) & Not Null And Empty Or 1 \ 0
End Function
