' The folder macros of the macro workbook.
Sub ChangeRep(Dossier)
    ChDrive Dossier
    ChDir Dossier
End Sub

Function GetRep()
    GetRep = CurDir
End Function
