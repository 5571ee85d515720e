#include "documents/document_layout.h"

void Layout_Document(Layout_Target &t, float client_width, float client_height)
{
    using F = Layout_Field;
    t.Set(F::Frame_Left, 100.0f);
    t.Set(F::Frame_Top, 150.0f);
    t.Set(F::Frame_Width, client_width - 2.0f * t.Get(F::Frame_Left));
    t.Set(F::Frame_Height, client_height - 2.0f * t.Get(F::Frame_Top) + 50.0f);
    t.Set(F::Text_Left, 50.0f);
    t.Set(F::Text_Top, 150.0f);
    t.Set(F::Text_Width, t.Get(F::Frame_Width) - 2.0f * t.Get(F::Text_Left));
    t.Set(F::Text_Height, t.Get(F::Frame_Height) - t.Get(F::Text_Top) - t.Get(F::Text_Left));
}
