// Parts: the effect part objects of the show and the pictures they are drawn from, loaded at start-up.
#pragma once

#include "effects/TitlePart.h"
#include "effects/TuttiPart.h"
#include "imaging/Image.h"

#include <memory>

class FlowerPart;
class LogoPart;
class FalconPart;
class CityPart;
class FlowerEndPart;
class CreditsPart;
class GreetzPart;
class BloodyMaryPart;
class WarsPart;

// One object of each effect part; null while not built, or when its creation failed (it is then not drawn).
struct ShowParts {
    std::unique_ptr<FlowerPart> flower;
    std::unique_ptr<LogoPart> logo;
    std::unique_ptr<FalconPart> falcon;
    std::unique_ptr<CityPart> city;
    std::unique_ptr<FlowerEndPart> flowerEnd;
    std::unique_ptr<TitlePart> title;
    std::unique_ptr<CreditsPart> credits;
    std::unique_ptr<GreetzPart> greetz;
    std::unique_ptr<TuttiPart> tutti;
    std::unique_ptr<BloodyMaryPart> bloodyMary;
    std::unique_ptr<WarsPart> wars;

    ShowParts();
    ~ShowParts();
};

// The effect parts' pictures, each 1 x 1 until its start-up phase loads it.
struct PartPictures {
    Image text1Image, text2Image, floowahImage, flowa2Image;  // flower
    Image text3Image, text4Image;                             // falcon
    Image text5Image, zenImage;                               // city
    Image groupLogoImage;                                     // logo
    Image titleBackdropImage, titleNameImage, titleTextImages[TitlePart::kTextCount];
    Image tuttiImage, tuttiTextImages[TuttiPart::kTextCount];
    Image bloodyMaryImage, text6Image;
    Image greetzBackdropImage;  // handed to the greetings part by the schedule
    Image creditsCodeImage, creditsGfxImage, creditsMusicImage;
    Image warImages[4];
};
