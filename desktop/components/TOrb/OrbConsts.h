#pragma once
// The component's own texts in one table: error messages and class titles.

#include <QString>

namespace OrbText {
inline QString StrToUnitsUnknown() { return QStringLiteral("StrToUnits: Unknown Unit %1"); }
inline QString StrToExtendedFailed() { return QStringLiteral("StrToExtended: Conversion failed for %1"); }
inline QString DynArrayCreateInvalid() { return QStringLiteral("DynArrayCreate: Invalid Parameter"); }
inline QString DynArraySetLengthInvalid() { return QStringLiteral("DynArraySetLength: Invalid Parameter"); }
inline QString DynArrayMoveInvalid() { return QStringLiteral("DynArrayMove: Invalid Parameter"); }
inline QString ClassNotFound() { return QStringLiteral("Class %1 not found"); }
inline QString NotAProjectionModel() { return QStringLiteral("Class %1 does not inherit from TProjectionModel"); }
inline QString BadTexture() { return QStringLiteral("Globe texture must be a 256 color RGB encoded bitmap"); }
inline QString ProjectionNilParent() { return QStringLiteral("TOrbProjection.Create passed nil parent (OrbClasses, line 1040)"); }
inline QString SourceNilParent() { return QStringLiteral("TOrbObjectSource.Create passed nil Parent (OrbClasses)"); }
inline QString InvalidIndex() { return QStringLiteral("%1: Invalid Index %2"); }
inline QString StreamReadError() { return QStringLiteral("Stream read error"); }
inline QString PointIndexOutOfRange() { return QStringLiteral("Point index out of range (%1)"); }
inline QString ChainIndexOutOfRange() { return QStringLiteral("Chain index out of range (%1)"); }
inline QString InvalidStreamUnit() { return QStringLiteral("Invalid unit of measure %1 in stream"); }
inline QString InvalidColour() { return QStringLiteral("'%1' is not a valid colour"); }
inline QString InvalidInteger() { return QStringLiteral("'%1' is not a valid integer value"); }
inline QString CannotCreateFile() { return QStringLiteral("Cannot create file \"%1\". %2"); }
inline QString CannotWriteFile() { return QStringLiteral("Cannot write file \"%1\". %2"); }
inline QString TitleGeoDataObject() { return QStringLiteral("TGeoDataObject"); }
inline QString TitleBitmapObject() { return QStringLiteral("TBitmapObject"); }
} // namespace OrbText
