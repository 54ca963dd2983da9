// PartPhases: scenes and effect parts loaded at start-up. A phase whose part does not exist yet loads nothing.
#include "shell/PartPhases.h"

#include "shell/Runner.h"

bool LoadScenes() {
    // Not built yet: the flower, falcon, city and closing flower scenes, each followed by a checkpoint
    // (the closing flower part is built right after its scene's textures), then the logo scene.
    return true;
}

bool LoadFlowerPart() { return true; }       // not built yet: flower part
bool LoadFalconPart() { return true; }       // not built yet: falcon part
bool LoadCityPart() { return true; }         // not built yet: city part
bool LoadLogoPicture() { return true; }      // not built yet: logo part's picture
bool BuildLogoPart() { return true; }        // not built yet: logo part
bool LoadTitlePart() { return true; }        // not built yet: title part
bool LoadTuttiPart() { return true; }        // not built yet: tutti part
bool LoadBloodyMaryPart() { return true; }   // not built yet: Bloody Mary part
bool LoadGreetzBackdrop() { return true; }   // not built yet: greetings backdrop
bool LoadCreditsPart() { return true; }      // not built yet: credits part
bool LoadWarsPart() { return true; }         // not built yet: wars part
bool LoadGreetzPart() { return true; }       // not built yet: greetings part and its font sheet
void ReleaseStartUpObjects() {}              // not built yet: the font sheet and the scene loader
