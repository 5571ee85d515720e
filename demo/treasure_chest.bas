' A chest in the inn (map 2, at 12, 7; a tile with the S attribute) that can be opened once a day
' and hands out a random reward, and the rusty key that it may give.
Const CHEST_COINS = 25

Sub Map2_12_7(Index)
    Dim Coins
    If GetFlag(Index, "opened_chest") Then
        SendMessage Index, "The chest is empty. Come back tomorrow.", COLOR_RED
        Exit Sub
    End If
    For Coins = 5 To CHEST_COINS Step 5
        GiveItem Index, ITEM_GOLD_COIN, 5
    Next Coins
    Select Case Random(1, 6)
        Case 1, 2
            GiveItem Index, ITEM_RUSTY_KEY, 1
        Case 6
            GiveItem Index, ITEM_HEALTH_POTION, 1
        Case Else
            GiveItem Index, ITEM_GOLD_COIN, 1
    End Select
    SetFlag Index, "opened_chest", 1 ' the server clears flags at midnight
    SendMessage Index, "You found ""something shiny"" under the coins!", COLOR_GOLD
End Sub

' One rusty key opens the cellar (broken_door.bas); a player never needs a second one.
Function Getobj101(Index, ObjectNumber, InventorySlot)
    If HasItem(Index, ITEM_RUSTY_KEY) Then
        SendMessage Index, "You already carry a rusty key.", COLOR_WHITE
        Getobj101 = STATUS_STOP
    Else
        Getobj101 = STATUS_GO_ON
    End If
End Function
