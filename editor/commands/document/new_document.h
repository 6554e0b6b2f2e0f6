// File New and Page New Page: pages built from page layouts. A layout puts empty text frames ("TEMPLATE
// RECTANGLE" objects) on each page, optionally a head band across the top of page 1 (a story of its
// own) and one to three columns (eight in a custom layout) below it; the column frames of all new pages
// are chained into one story, so that text flows from column to column and page to page. The same
// builder makes the one-page start document to which New, Close and every failed open return.
#pragma once

#include <cstdint>

// PageLayout.
inline constexpr int kLayoutOneColumn = 1;
inline constexpr int kLayoutTwoColumns = 2;
inline constexpr int kLayoutThreeColumns = 3;
inline constexpr int kLayoutBlank = 4;
inline constexpr int kLayoutCustom = 5;  // File New: the custom template; New Page: a copy of the page

// Page margins and columns in twips.
struct PageTemplate {
  int left = 1080, right = 1080, top = 1080, bottom = 1080;
  int columnGap = 0;
  int columns = 1;
  int headBand = 0;
  int headBandGap = 0;
};

// The page sizes of File New (portrait, twips); index 5 is Custom.
struct PageSize {
  int width, height;
};
inline constexpr PageSize kPageSizes[6] = {{12240, 15840}, {10440, 15120}, {12240, 20160},
                                           {15840, 20160}, {11906, 16838}, {12240, 15840}};

// mode 1 File New (dialog 1201), 2 New Page (dialog 1202): the chosen layout; 27 cancelled; -1 after
// message 1251 (a page count or position out of range).
int runNewPageDialog(int mode);
// mode 1 every page of a new document, 2 the page just inserted, -1 the start document.
void createDocumentPageList(int mode);
// 0, or 27 when the custom page dialog was cancelled.
int applyPaperSize(int size);
// The page's frames: the first column frame after the head band is opened for typing.
void startEditingFirstFrame();

// What the File New dialog chose, for tests and the custom page.
struct NewDocumentChoice {
  int layout = kLayoutOneColumn;
  int pageCount = 1;
  bool landscape = false;
  PageTemplate custom;
};
NewDocumentChoice& newDocumentChoice();

// The frames made on page k or later move by `step` pages (New Page 1, Delete Page -1).
void shiftFramePageNumbers(int k, int step);

// The number fields of dialogs: "[" value "]" with four decimals, cut to the field's width.
void formatNumberField(char* field, double value, int width);
double parseNumberField(const char* field);
