// PartPhases: the start-up phases that load the scenes and build the effect parts.
#pragma once

class Show;

// Each returns false when start-up must stop (a failure was reported, or the Screen is gone).
bool LoadFlowerScene(Show& show);     // phase 9, which makes the scene loader first
bool LoadFalconScene(Show& show);     // phase 9
bool LoadCityScene(Show& show);       // phase 9
bool LoadFlowerEndScene(Show& show);  // phase 9, with the closing flower part built right after its textures
bool LoadLogoScene(Show& show);       // phase 9, the last scene
bool LoadFlowerPart(Show& show);      // phase 12
bool LoadFalconPart(Show& show);      // phase 13
bool LoadCityPart(Show& show);        // phase 14
bool LoadLogoPicture(Show& show);     // phase 15, before its checkpoint
bool BuildLogoPart(Show& show);       // phase 15, after its checkpoint
bool LoadTitlePart(Show& show);       // phase 16
bool LoadTuttiPart(Show& show);       // phase 17
bool LoadBloodyMaryPart(Show& show);  // phase 18
bool LoadGreetzBackdrop(Show& show);  // phase 19
bool LoadCreditsPart(Show& show);     // phase 20
bool LoadWarsPart(Show& show);        // phase 21
bool LoadGreetzPart(Show& show);      // phase 22
// Phase 1, once the start-up archive is open: the scenes and pictures of the later phases are loaded ahead on a
// second thread, each taken up at its own phase.
void BeginLoadingAhead(Show& show);
void ReleaseStartUpObjects(Show& show);  // phase 26: the font sheet and the scene loader
