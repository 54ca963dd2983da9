// Parts: the effect part objects of the show and the pictures they are drawn from, loaded at start-up.
#pragma once

#include <memory>

#include "imaging/Image.h"

class FlowerPart;
class LogoPart;
class FalconPart;
class CityPart;
class FlowerEndPart;
class TitlePart;
class CreditsPart;
class GreetzPart;
class TuttiPart;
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

extern ShowParts Parts;
extern Image GreetzBackdropImage;   // handed to the greetings part by the schedule

// Every part gone and every picture back to 1 x 1, as at program start.
void ResetParts();
