/*
 * Supplies the component's error messages and titles as small inline functions, each returning a
 * fixed QString. Texts with %1 or %2 are templates: the caller fills them with arg() before
 * throwing or showing them, and one left unfilled shows its marker as it stands. The functions
 * share no state and need no order of calls. A changed marker count has to be matched at each
 * place that fills the text.
 */
#pragma once
// The component's own texts in one table: error messages and class titles.

#include <QString>

namespace OrbText {
inline QString StrToUnitsUnknown() { return QStringLiteral("StrToUnits: Unknown Unit %1"); }
inline QString StrToExtendedFailed() { return QStringLiteral("StrToExtended: Conversion failed for %1"); }
// The layer reader also raises this for a class that is registered but does not descend from
// TOrbObject, so the text does not prove the name is unknown.
inline QString ClassNotFound() { return QStringLiteral("Class %1 not found"); }
inline QString NotAProjectionModel() { return QStringLiteral("Class %1 does not inherit from TProjectionModel"); }
inline QString BadTexture() { return QStringLiteral("Globe texture must be a 256 color RGB encoded bitmap"); }
inline QString ProjectionNilParent() { return QStringLiteral("TOrbProjection.Create passed nil parent (OrbClasses, line 1040)"); }
inline QString SourceNilParent() { return QStringLiteral("TOrbObjectSource.Create passed nil Parent (OrbClasses)"); }
// Fill both markers in one arg(a, b) call: with chained calls, a first value that itself contains
// %2 would be replaced again by the second.
inline QString InvalidIndex() { return QStringLiteral("%1: Invalid Index %2"); }
// Also raised on purpose by the layer reader when a block's count is larger than the data behind
// it.
inline QString StreamReadError() { return QStringLiteral("Stream read error"); }
inline QString PointIndexOutOfRange() { return QStringLiteral("Point index out of range (%1)"); }
inline QString ChainIndexOutOfRange() { return QStringLiteral("Chain index out of range (%1)"); }
inline QString InvalidStreamUnit() { return QStringLiteral("Invalid unit of measure %1 in stream"); }
inline QString InvalidColour() { return QStringLiteral("'%1' is not a valid colour"); }
inline QString InvalidInteger() { return QStringLiteral("'%1' is not a valid integer value"); }
inline QString CannotCreateFile() { return QStringLiteral("Cannot create file \"%1\". %2"); }
inline QString CannotWriteFile() { return QStringLiteral("Cannot write file \"%1\". %2"); }
inline QString CanvasNilParent() { return QStringLiteral("TOrbCanvas.Create passed nil Parent (OrbClasses, line 1763)"); }
inline QString PresenterNilGlobe() { return QStringLiteral("TOrbPresenter.Create passed nil Globe (OrbClasses, line 5648)"); }
inline QString PresenterStoreNilParent() { return QStringLiteral("TOrbPresenterStore.Create passed nil Parent (OrbClasses, line 6731)"); }
inline QString LayerNilParent() { return QStringLiteral("TOrbLayer.Create passed nil Parent (OrbClasses)"); }
inline QString BadLayerIndex() { return QStringLiteral("TOrb4.GetLayer: Bad layer index %1"); }
inline QString ReaderReturnedNil() { return QStringLiteral("TOrbReader returned nil object"); }
inline QString Mapping() { return QStringLiteral("Mapping"); }
inline QString Finished() { return QStringLiteral("Finished"); }
inline QString NamePointPresenter() { return QStringLiteral("Point Presenter"); }
inline QString NamePolyPresenter() { return QStringLiteral("Poly Presenter"); }
inline QString NamePolygonPresenter() { return QStringLiteral("Polygon Presenter"); }
inline QString TitleLayer() { return QStringLiteral("TOrbLayer"); }
inline QString TitleGeoDataObject() { return QStringLiteral("TGeoDataObject"); }
inline QString TitleBitmapObject() { return QStringLiteral("TBitmapObject"); }
inline QString UnableToOpenFile() { return QStringLiteral("Unable to open file %1"); }
inline QString UnableToCreateMapping() { return QStringLiteral("Unable to create file mapping"); }
inline QString UnableToMapView() { return QStringLiteral("Unable to map view of file"); }
// No marker here, only a trailing space: arg() would find nothing to replace, so a detail can only
// be joined on behind.
inline QString InvalidSHPFile() { return QStringLiteral("Invalid SHP file "); }
inline QString InvalidSHPVersion() { return QStringLiteral("Invalid SHP file version "); }
inline QString NewObject() { return QStringLiteral("New Object"); }
// TOrbDBFReader throws this for a table that cannot be opened or is empty as well as for a wrong
// version byte.
inline QString UnsupportedDBF() { return QStringLiteral("Unsupported DBase III version in Stream"); }
inline QString NewPolygon() { return QStringLiteral("New Polygon"); }
inline QString NewPolyline() { return QStringLiteral("New Polyline"); }
inline QString MIFLatLongOnly() { return QStringLiteral("MIF Import only supports Lat/Long tables."); }
// %1 is the version in hexadecimal and %2 the file name: version 0x02FF reads "Invalid File
// Version 2FF in ...".
inline QString InvalidLYRVersion() { return QStringLiteral("Invalid File Version %1 in %2"); }
} // namespace OrbText
