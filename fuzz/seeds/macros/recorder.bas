Sub Macro1()
'
' Macro1 Macro
' Macro enregistrée par KAP
'
    Range("C11").Select
    ActiveCell.FormulaR1C1 = "Quantité"
    With Selection.Font
        .Name = "Arial"
        .Size = 10
    End With
    ActiveSheet.Shapes("Case à cocher 1").Select
    Workbooks.Open Filename:="05726804.xls", _
        ReadOnly:=True
    Range("A1:B2").Value = 5
End Sub
