#pragma once
// Springs and rods of the system being justified. Spring n is the gap that
// begins at the columns assigned to it; its length at force F is F / k, and
// it holds a preload force. A rod asks that springs left..right together be
// at least a length long. The spring list is kept in ascending preload, the
// rod list in descending force, so that the next rod to satisfy and the
// springs to raise are found from one end.
#include <cstdint>

#include "model/node.h"

extern Node spring_list;      // SPRING nodes, ascending xminforce
extern Node rod_list;         // ROD nodes, descending xrodforce
extern int16_t spring_count;  // springs made for the system

void new_spring(int16_t number, double k, double preload);
void reinsert_spring(Node spring, double preload);
// The spring numbered n, NIL when there is none.
Node find_spring(int16_t n);
int16_t springs_stretch(int16_t left, int16_t right);
void new_rod(int16_t left, int16_t right, int16_t length);
double find_perfect_force(int16_t need, int16_t left, int16_t right);
void reevaluate_rod(Node rod);
void reevaluate_rods_in_range(int16_t left, int16_t right);
void apply_rods();
// Returns both lists to the pool; they start empty for the next system.
void free_springs_and_rods();
