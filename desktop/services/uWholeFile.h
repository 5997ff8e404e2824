// Files written on the PC under a name of their own and put in the place of the user's file only
// once whole: a cut, a full disk or a refused write leaves the user's file as it was.
#pragma once

#include <QString>

// The name beside the target the file is written under until whole: "<target>.tmp".
QString PartialNameFor(const QString &target);
// The whole file takes the target's place in one step (an old target goes with it); false leaves
// the target as it was and the partial file removed.
bool ReplaceWithWhole(const QString &partial, const QString &target);
