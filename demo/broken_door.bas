' A locked door that opens for players carrying the rusty key.
' It does not compile yet: try "Test compile" to find the mistake.
Sub OnDoorOpen(Player, Door)
    Dim Slot
    For Slot = 1 To INVENTORY_SLOTS
        If GetInventoryItem(Player, Slot) = ITEM_RUSTY_KEY Then
            OpenDoor Door
            SendMessage Player, "The rusty key turns with a creak.", COLOR_GOLD
            Exit Sub
        End If
    End If
    SendMessage Player, "The door is locked.", COLOR_RED
End Sub
