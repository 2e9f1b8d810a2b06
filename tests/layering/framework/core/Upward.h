#pragma once

// A framework header reaching up into the game: the layer check must refuse it.
#include "game/app/GameApp.h"
