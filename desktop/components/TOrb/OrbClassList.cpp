// Registers once every class that an environment file or a layer file may name: objects,
// attributes, projections and their models, presenters and layers.
#include "OrbFlatProjections.h"
#include "OrbAttributes.h"
#include "OrbLayers.h"
#include "OrbObjects.h"
#include "OrbPersist.h"
#include "OrbPresenters.h"
#include "OrbProjections.h"
#include "OrbLYRMapper.h"
#include "OrbMIFMapper.h"
#include "OrbSHPMapper.h"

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
    RegisterPresenterClasses();
    RegisterLayerClasses();
    RegisterFileReaderClasses();
    RegisterLYRClasses();
    RegisterMIFClasses();
}
