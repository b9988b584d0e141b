// Music phases and the inverted phase.
#include "NomGameScene.h"

void NomGameScene::updateBgmState() {}

void NomGameScene::letUsDoInverse(bool) {}

void NomGameScene::changeBGM() {}
