#pragma once

#include <QRect>

// Positions and sizes are designed in twips (1/1440 inch) and shown at the screen's logical DPI:
// 15 twips to the pixel at 96 DPI.
double Twips_Per_Pixel_X();
double Twips_Per_Pixel_Y();
int Twips_To_Pixels_X(double twips);
int Twips_To_Pixels_Y(double twips);
// A rectangle designed in twips, in pixels.
QRect Twips_Rect(double left, double top, double width, double height);
