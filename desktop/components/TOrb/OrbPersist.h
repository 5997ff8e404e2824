#pragma once
// The root of every class of the globe component, the class registry that lets an
// environment file name the class to create, and the persistent base of everything
// saved in environment files.

#include "OrbSysUtils.h"

#include <QString>
#include <functional>
#include <type_traits>

class OrbXML_Element;

// Declares the class name that the registry and the environment files know the class by.
#define ORB_CLASS(Name, Base)                                                   \
public:                                                                         \
    using inherited = Base;                                                     \
    static constexpr const char *StaticClassName = #Name;                       \
    QString ClassName() const override { return QLatin1String(StaticClassName); } \
    bool InheritsFrom(const QString &name) const override { return OrbClassInherits<Name>(name); }

class TOrbRoot {
public:
    using inherited = void;
    static constexpr const char *StaticClassName = "TOrbRoot";
    virtual ~TOrbRoot() = default;
    virtual QString ClassName() const { return QLatin1String(StaticClassName); }
    virtual bool InheritsFrom(const QString &name) const;
    virtual QString GetClassTitle() const { return ClassName(); }
};

// True when T or one of its ancestors carries the name (case-insensitive, as class names are).
template <class T> bool OrbClassInherits(const QString &name)
{
    if (name.compare(QLatin1String(T::StaticClassName), Qt::CaseInsensitive) == 0)
        return true;
    if constexpr (std::is_same_v<typename T::inherited, void>)
        return false;
    else
        return OrbClassInherits<typename T::inherited>(name);
}

struct TOrbClassInfo {
    QString Name;
    // Creates an instance for an owner whose kind depends on the class (a projection for
    // projection models, a source for objects, nothing for drawing tools).
    std::function<TOrbRoot *(TOrbRoot *owner)> Create;
    std::function<bool(const QString &)> InheritsFrom;
};

void RegisterOrbClassInfo(const TOrbClassInfo &info);
template <class T> void RegisterOrbClass()
{
    RegisterOrbClassInfo({QLatin1String(T::StaticClassName),
                          [](TOrbRoot *owner) -> TOrbRoot * { return T::NewInstance(owner); },
                          [](const QString &n) { return OrbClassInherits<T>(n); }});
}
template <class... T> void RegisterOrbClasses() { (RegisterOrbClass<T>(), ...); }
// Looks the class up by name (case-insensitive); an unknown name raises "Class %s not found".
const TOrbClassInfo &FindOrbClass(const QString &name);
bool IsOrbClassRegistered(const QString &name);
// Registers every class of the component once; the lookups call it themselves.
void OrbRegisterAllClasses();

class TOrbENVPersistent : public TOrbRoot {
    ORB_CLASS(TOrbENVPersistent, TOrbRoot)
public:
    // Element may be nullptr: a missing element loads nothing.
    virtual void LoadEnvironment(const OrbXML_Element *element) = 0;
    // A new element that the caller owns.
    virtual OrbXML_Element *SaveEnvironment() = 0;
    virtual void LoadEnvironmentFile(const QString &fileName);
    virtual void SaveEnvironmentFile(const QString &fileName);
};

// The process-wide stream version that record readers of older data consult.
extern uint16_t OrbStreamVersion;
constexpr uint16_t OrbCurrentStreamVersion = 1029;
