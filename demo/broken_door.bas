' The stairs down to the cellar of the inn (map 2, at 10, 4) are open to players with the rusty key.
' It does not compile yet: press F5 (Compile, Test Compile) to find the mistake.
Sub Warptile2_10_4(Index, TargetMap, TargetX, TargetY)
    Dim Slot
    For Slot = 1 To INVENTORY_SLOTS
        If GetInventoryItem(Index, Slot) = ITEM_RUSTY_KEY Then
            SendMessage Index, "The rusty key turns in the cellar door with a creak.", COLOR_GOLD
            WarpPlayer Index, TargetMap, TargetX, TargetY
            Exit Sub
        End If
    End If
    SendMessage Index, "The cellar door is locked.", COLOR_RED
End Sub
