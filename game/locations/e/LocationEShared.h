/*
 * Holds the tables of items that the sources of this location create, each entry giving a name, a
 * type and the element it is built from. Names tell single items apart in use handlers and hint
 * rules, while types group the things that a search list counts together. The tables sit in an
 * unnamed namespace, so each source that includes them has its own copy.
 */
#pragma once

// The items the sources of location E make.

#include "game/locations/e/TLocationE.h"

namespace Brio {

namespace {

const LocationFrame::sItemEntry kE1Items[] = {{"Statute", "Statute", "StatuteDef"}, {"Scale", "Scale", "ScaleDef"}};
const LocationFrame::sItemEntry kRock = {"Rock", "Rock", "RockDef"};
const LocationFrame::sItemEntry kE2Items[] = {{"Hammer", "Hammer", "HammerDef"}, {"Hat", "Hat", "HatDef"}};
// Shares the type Rock with the plain rock but not its name; OnItemTaken and the hint rules go by
// the name.
const LocationFrame::sItemEntry kBetterRock = {"BetterRock", "Rock", "BetterRockDef"};
const LocationFrame::sItemEntry kBowlWater = {"BowlWater", "BowlWater", "BowlWaterDef"};
const LocationFrame::sItemEntry kRootStick = {"RootStick", "RootStick", "RootStickDef"};
const LocationFrame::sItemEntry kE3Items[] = {{"Bowl", "Bowl", "BowlDef"}};
const LocationFrame::sItemEntry kFigure = {"Figure", "Figure", "FigureDef"};
const LocationFrame::sItemEntry kAxe = {"Axe", "Axe", "AxeDef"};
// Three things of each of four types, twelve in all. BuildScene passes the same 3 to SetUpList, so
// the two must change together.
const LocationFrame::sItemEntry kE4Items[] = {
    {"Bat1", "Bat", "Bat1Def"},         {"Bat2", "Bat", "Bat2Def"},         {"Bat3", "Bat", "Bat3Def"},
    {"Bird1", "Bird", "Bird1Def"},      {"Bird2", "Bird", "Bird2Def"},      {"Bird3", "Bird", "Bird3Def"},
    {"Spider1", "Spider", "Spider1Def"}, {"Spider2", "Spider", "Spider2Def"}, {"Spider3", "Spider", "Spider3Def"},
    {"Snake1", "Snake", "Snake1Def"},   {"Snake2", "Snake", "Snake2Def"},   {"Snake3", "Snake", "Snake3Def"},
};
const LocationFrame::sItemEntry kFruits = {"Fruits", "Fruits", "FruitsDef"};
// Four of each type, sixteen in all, matching the 4 given to SetUpList.
const LocationFrame::sItemEntry kE5Items[] = {
    {"R1", "R", "R1Def"},   {"R2", "R", "R2Def"},   {"R3", "R", "R3Def"},   {"R4", "R", "R4Def"},
    {"RR1", "RR", "RR1Def"}, {"RR2", "RR", "RR2Def"}, {"RR3", "RR", "RR3Def"}, {"RR4", "RR", "RR4Def"},
    {"G1", "G", "G1Def"},   {"G2", "G", "G2Def"},   {"G3", "G", "G3Def"},   {"G4", "G", "G4Def"},
    {"Y1", "Y", "Y1Def"},   {"Y2", "Y", "Y2Def"},   {"Y3", "Y", "Y3Def"},   {"Y4", "Y", "Y4Def"},
};

} // namespace

} // namespace Brio
