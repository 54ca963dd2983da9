// PartPhases: the start-up phases that load the scenes and build the effect parts.
#pragma once

// Each returns false when start-up must stop (a failure was reported, or the Screen is gone).
bool LoadScenes();              // phase 9, with its own checkpoints
bool LoadFlowerPart();          // phase 12
bool LoadFalconPart();          // phase 13
bool LoadCityPart();            // phase 14
bool LoadLogoPicture();         // phase 15, before its checkpoint
bool BuildLogoPart();           // phase 15, after its checkpoint
bool LoadTitlePart();           // phase 16
bool LoadTuttiPart();           // phase 17
bool LoadBloodyMaryPart();      // phase 18
bool LoadGreetzBackdrop();      // phase 19
bool LoadCreditsPart();         // phase 20
bool LoadWarsPart();            // phase 21
bool LoadGreetzPart();          // phase 22
void ReleaseStartUpObjects();   // phase 26: the font sheet and the scene loader
