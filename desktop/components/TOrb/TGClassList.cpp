#include "OrbFlatProjections.h"
#include "TGAttributes.h"
#include "TGObjects.h"
#include "TGPersist.h"
#include "TGProjections.h"

// Every class that an environment file or a layer file may name.
void OrbRegisterAllClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterObjectClasses();
    RegisterAttributeClasses();
    RegisterProjectionClasses();
    RegisterOrbProjectionClasses();
}
