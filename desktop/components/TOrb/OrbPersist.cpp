// The root of every globe class, the registry that lets an environment file name the class to
// create, and loading and saving environment files for persistent objects.
#include "OrbPersist.h"
#include "OrbConsts.h"

#include "OrbXML.h"

#include <memory>
#include <vector>

uint16_t OrbStreamVersion = OrbCurrentStreamVersion;

namespace {
// The list is a function-local static, so it is constructed on first use, even when a registration
// runs during static initialisation.
std::vector<TOrbClassInfo> &Registry()
{
    static std::vector<TOrbClassInfo> classes;
    return classes;
}

// Registers everything before scanning. RegisterOrbClassInfo reads Registry() directly and not
// through this function, so registering does not re-enter it. The pointer refers into the vector,
// and a later new registration may move the entries.
TOrbClassInfo *Lookup(const QString &name)
{
    OrbRegisterAllClasses();
    for (TOrbClassInfo &c : Registry())
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}
} // namespace

bool TOrbRoot::InheritsFrom(const QString &name) const { return OrbClassInherits<TOrbRoot>(name); }

void RegisterOrbClassInfo(const TOrbClassInfo &info)
{
    for (TOrbClassInfo &c : Registry())
        if (c.Name.compare(info.Name, Qt::CaseInsensitive) == 0) {
            // A repeated name, ignoring case, overwrites its entry, so the last registration wins
            // and names stay unique.
            c = info;
            return;
        }
    Registry().push_back(info);
}

const TOrbClassInfo &FindOrbClass(const QString &name)
{
    if (TOrbClassInfo *c = Lookup(name))
        return *c;
    throw EOrbException(OrbText::ClassNotFound().arg(name));
}

bool IsOrbClassRegistered(const QString &name) { return Lookup(name) != nullptr; }

void TOrbENVPersistent::LoadEnvironmentFile(const QString &fileName)
{
    OrbXML_Document doc;
    if (!doc.LoadFromFile(fileName))
        return;
    // A file without an element named after this class passes nullptr on, which loads nothing.
    LoadEnvironment(OrbXML_Element::FindElement(doc.Root(), ClassName(), 0));
}

void TOrbENVPersistent::SaveEnvironmentFile(const QString &fileName)
{
    OrbXML_Document doc;
    doc.Root()->AddElement(ClassName(), SaveEnvironment());
    doc.SaveToFile(fileName);
}
