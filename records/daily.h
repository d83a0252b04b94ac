// Daily plays and makeup days.
#pragma once

#include "records/player.h"

void CountMissedDays(PlayerRecord& record);
void OfferMakeupDay(PlayerRecord& record);
void CheckTurnsLeft(PlayerRecord& record);
void BankMakeupDays(PlayerRecord& record);
