/*
 * Maps a dye number to its chart or gel colour, with one grey shared by both lookups for numbers
 * outside the tables.
 */
#include "views/core/DyeTables.h"

const TColorValue DyeColorTable[ViewDyeCount] = {MakeColor(0, 0, 255), MakeColor(0, 128, 0), MakeColor(0, 0, 0),
                                                 MakeColor(255, 0, 0), MakeColor(255, 128, 0)};
const TColorValue GelDyeColorTable[ViewDyeCount] = {MakeColor(0, 0, 255), MakeColor(0, 128, 0),
                                                    MakeColor(255, 255, 0), MakeColor(255, 0, 0),
                                                    MakeColor(255, 128, 0)};

namespace {
const TColorValue ExtraChannelColor = MakeColor(128, 128, 128);
}

TColorValue DyeChartColor(int dye)
{
    // The lower bound is needed as well: a dye of -1 would otherwise read before the table.
    return dye >= 0 && dye < ViewDyeCount ? DyeColorTable[dye] : ExtraChannelColor;
}

TColorValue GelDyeColor(int dye)
{
    return dye >= 0 && dye < ViewDyeCount ? GelDyeColorTable[dye] : ExtraChannelColor;
}
