' A chest that can be opened once a day and hands out a random reward.
Const CHEST_COINS = 25

Function RollReward()
    Select Case Random(1, 6)
        Case 1, 2
            RollReward = ITEM_RUSTY_KEY
        Case 6
            RollReward = ITEM_HEALTH_POTION
        Case Else
            RollReward = ITEM_GOLD_COIN
    End Select
End Function

Sub OnChestOpen(Player, Chest)
    Dim Coins
    If GetFlag(Player, "opened_chest") Then
        SendMessage Player, "The chest is empty. Come back tomorrow.", COLOR_RED
        Exit Sub
    End If
    For Coins = 5 To CHEST_COINS Step 5
        GiveItem Player, ITEM_GOLD_COIN, 5
    Next Coins
    GiveItem Player, RollReward(), 1
    SetFlag Player, "opened_chest", 1 ' the server clears flags at midnight
    SendMessage Player, "You found ""something shiny"" under the coins!", COLOR_GOLD
End Sub
