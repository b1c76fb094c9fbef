// Until the player and computer driver modules exist the cars keep the
// drive and steering the race start gave them. Those modules define these
// two operations; this file goes away with their arrival.
#include "race/car.h"

void Car::UpdatePlayer(float) {}
void Car::UpdateAI(float) {}
