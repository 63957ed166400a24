// A forced removal that moves the install folder and the Uninstall entry into a quarantine record
// instead of deleting them, so the program can be put back and listed again.
#pragma once

#include "force/force_removal.h"
#include "quarantine/quarantine.h"

namespace pimbel::quarantine {

// The folder is moved in up to three rounds (files held open can stop a rename), with the pauses of
// the deletion. A part whose volume has no quarantine is known before anything is touched, and the
// removal is left to the user's decision.
force::Disposal force_disposal(Intake& intake);

} // namespace pimbel::quarantine
