/*
 * Gives four picture builders empty bodies, so calling them draws nothing.
 */
#include "Pictures.h"
namespace art {


void BuildScenes(Out&, ArtSources&) {}
void BuildInterface(Out&) {}
void BuildFigures(Out&) {}
void BuildEffects(Out&, const ArtSources&) {}
}
