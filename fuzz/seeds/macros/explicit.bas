Option Explicit

Private Function Twice(ByVal n As Long) As Long
    Twice = n * 2
End Function

Public Sub Main(Optional ByRef s As String = "x", Optional k As Integer = -1)
    Dim a As Long, b As Double, t As String, o As Object
    a = Twice(21) \ 4 Mod 3
    b = 1.5E3 / 2# + CDbl("2,5") - -a
    t = LCase("ÉTÉ") & UCase(Trim("  a  ")) & Left("abc", 2) & Len(s) & vbCrLf
    Set o = Application.ActiveSheet
    If o Is Nothing Then Exit Sub
    If a > 1 And Not b <= 0 Or t <> "" Then
        o.Range("A1") = t
    ElseIf a = 0 Then
        Call Twice((a))
    Else
        s = CStr(CBool(a)) & CInt(3.5) & CSng(k) & CLng(True)
    End If
    If Null Then a = 1 Else a = 2: b = 3
End Sub
