// The renderer of effect objects: each shape's outline (a thick baseline, a regular polygon, an upper or
// lower elliptical arc band, the two guide lines of a perspective object), the fill of the shape, then
// the object's characters, wherever the video driver currently draws (the screen, the preview bitmap or
// an export band). It also keeps the damage rectangle through which an edit redraws only what it touched.
//
// What holds:
//  1. Every shape routine leaves colour 0 and line style 0xFFFF behind.
//  2. A dotted outline (0xAAAA) is a guide: drawn on the screen only, never in the preview or an export.
//  3. Objects are drawn in list order (index 0 at the back), only those whose bounds meet the clip.
//  4. Redraw bounds cover every pixel an object may paint; on the screen they are clamped to the page.
#pragma once

#include "foundation/memory/memory_manager.h"
#include "textart/math/fixed_point.h"
#include "textart/math/program_hooks.h"

inline constexpr std::uint16_t kGuideOutline = 0xAAAA;
inline constexpr int kDamageMargin = 5;
inline constexpr std::int16_t kNoDamage = -32000;

// Screen-side services of the renderer that the program's screen frame supplies; empty slots do nothing.
struct RendererServices {
  void (*clearPageView)() = nullptr;       // the view cleared to the page and the desk around it
  void (*updateScrollThumbs)() = nullptr;  // after the objects of the clip were drawn on the screen
};
void setRendererServices(const RendererServices& services);

// The engine's drawing slots (pixels, spans in their write mode, lines, clip) filled with the video
// binding's calls, and the layouts' thick line with drawThickLine; the other slots empty.
TextArtHooks videoDrawingHooks();
void installVideoDrawing();

void renderEffectObject(Handle object);
void drawThickLine(int x1, int y1, int x2, int y2, int width);
// The box in twips that the object may paint; all four sides 0x8300 without an object.
void objectRedrawBounds(BoxRect& out, Handle object);

// The current clip rectangle of the driver in twips of the page.
BoxRect clipInTwips();
void redrawObjectsInClip(Handle except);
void clipToView();
void fillViewArea(int x1, int y1, int x2, int y2);
void lfRedrawView();
void computeDamageRect(int x1, int y1, int x2, int y2);
void eraseDamageArea(int x1, int y1, int x2, int y2);
void redrawDamage();
void redrawDamageExcept(Handle except);
void redrawAroundDrag(Handle except, int x1, int y1, int x2, int y2);
void redrawObjectInView(Handle object);
void redrawSelectionArea();
