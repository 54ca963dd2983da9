// Generators: every picture and text file of the show, each drawn by one function from its own sources.
#pragma once

#include <cstdint>
#include <string>

class Image;

// Layer masks: grey 320 x 200 gradients, in the order the show keeps them.
enum class MaskShape { Square, Circle, Circular, Sun, Spiral, Spiral2, Vertical };
void DrawMask(Image& image, MaskShape shape);

// Text pictures. Those that the show keys by black hold pure black around ink whose three channels
// all stay well above the range the start-up cleans.
void DrawFirstDemo(Image& image);               // opening caption, 320 x 50
void DrawEndText(Image& image);                 // closing text, 320 x 240
void DrawScrollText(Image& image, int number);  // texte1 … texte6
void DrawTitlePiece(Image& image, int index);   // serie_1_0 … serie_1_12
void DrawTuttiPiece(Image& image, int index);   // serie_2_0 … serie_2_5
enum class CreditPage { Code, Graphics, Music };
void DrawCreditPage(Image& image, CreditPage page);
void DrawTitleName(Image& image);  // the name lettered on black, 320 x 200

// Pictures.
void DrawLoading(Image& image);          // 320 x 240
void DrawFlowerBackdrop(Image& image);   // flowa2, 320 x 200
void DrawFlowerOnWhite(Image& image);    // floowah, keyed by white
void DrawTitleBackdrop(Image& image);    // 320 x 200
void DrawGroupLogo(Image& image);        // 320 x 200, also the 3D logo's texture
void DrawGreetzBackdrop(Image& image);   // 320 x 200
void DrawZenGarden(Image& image);        // 320 x 200
void DrawWar(Image& image, int number);  // guerres_fin1 … 4, 320 x 200
void DrawTutti(Image& image);            // 320 x 800
void DrawBloodyMary(Image& image);       // 320 x 420

// The glyph sheet: 512 x 512, 32 x 32 cells, 16 per row, characters in the font's order.
void DrawGlyphSheet(Image& image);
// The characters of the sheet's cells 1 … 90 as Windows-1252 bytes ('\0' for the one empty cell).
const char* GlyphSheetCharacters();

// Information files.
std::string FileIdDiz();
std::string VelumNfo();
