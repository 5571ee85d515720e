' Greets players as they arrive in town and says goodbye when they leave.
Dim PlayersInTown

Sub OnPlayerJoin(Player)
    PlayersInTown = PlayersInTown + 1
    If GetLevel(Player) = 1 Then
        SendMessage Player, "Welcome to Velk, traveller! Take these, the road is long.", COLOR_GOLD
        GiveItem Player, ITEM_HEALTH_POTION, 3
    ElseIf GetLevel(Player) >= MAX_LEVEL Then
        Broadcast "A legend has returned: " & GetName(Player), COLOR_GOLD
    Else
        SendMessage Player, "Welcome back, " & GetName(Player) & "!", COLOR_WHITE
    End If
End Sub

Sub OnPlayerLeave(Player)
    If PlayersInTown > 0 Then PlayersInTown = PlayersInTown - 1
    Broadcast GetName(Player) & " has left town.", COLOR_WHITE
End Sub
