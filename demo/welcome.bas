' Greets players as they come into the game, counts them in town and says goodbye when they leave.
Dim PlayersInTown

Sub Joingame(Index)
    If GetLevel(Index) = 1 Then
        SendMessage Index, "Welcome to Velk, traveller! Take these, the road is long.", COLOR_GOLD
        GiveItem Index, ITEM_HEALTH_POTION, 3
    ElseIf GetLevel(Index) >= MAX_LEVEL Then
        SendToAll "A legend has returned: " & GetName(Index), COLOR_GOLD
    Else
        SendMessage Index, "Welcome back, " & GetName(Index) & "!", COLOR_WHITE
    End If
End Sub

Sub Joinmap1(Index, MapNumber)
    PlayersInTown = PlayersInTown + 1
    If PlayersInTown = 1 Then SendMessage Index, "The town square is quiet today.", COLOR_WHITE
End Sub

Sub Partmap1(Index, MapNumber)
    If PlayersInTown > 0 Then PlayersInTown = PlayersInTown - 1
End Sub

Sub Partgame(Index)
    SendToAll GetName(Index) & " has left Velk.", COLOR_WHITE
End Sub
