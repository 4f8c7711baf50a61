Sub One()
    module2.Two 1
    Application.Run "Fuzz.xls!module2.Two", 2
End Sub
Public Sub Two(x)
    Range("B" & x).Value = x
    Three
End Sub

Private Sub Three()
    Application.Run "'Fuzz.xls'!One"
End Sub
