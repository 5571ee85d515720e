#pragma once

// The layout of a document window's frame and text box, in twips.

enum class Layout_Field {
    Frame_Left, Frame_Top, Frame_Width, Frame_Height,
    Text_Left, Text_Top, Text_Width, Text_Height,
};

// What the layout reads and writes. Set returns false when the value is rejected (a negative
// width or height); the field then keeps its previous value.
class Layout_Target {
public:
    virtual ~Layout_Target() = default;
    virtual float Get(Layout_Field field) const = 0;
    virtual bool Set(Layout_Field field, float twips) = 0;
};

// Eight assignments in order, each reading its inputs back from the target at that moment and
// computing in single precision. A rejected assignment is skipped and the later ones still run.
// client_width and client_height are the window's client area in twips.
void Layout_Document(Layout_Target &target, float client_width, float client_height);
