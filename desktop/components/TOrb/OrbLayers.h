#pragma once
// Layers show one object source on the globe with their own presenters and carry the render
// loop; the layer store is the globe's ordered list of layers with the global presenters.

#include "OrbObjects.h"
#include "OrbPresenters.h"

#include <memory>
#include <vector>

class TOrbMemoryStream;

// A source read from one file: indexes the file once, creates objects on demand.
class TOrbFileReader : public TOrbObjectSource {
    ORB_CLASS(TOrbFileReader, TOrbObjectSource)
public:
    using TOrbObjectSource::TOrbObjectSource;
    static TOrbRoot *NewInstance(TOrbRoot *owner) { return new TOrbFileReader(static_cast<TOrbBase *>(owner)); }
    void LoadEnvironment(const OrbXML_Element *e) override;
    OrbXML_Element *SaveEnvironment() override;
    virtual void SetFileName(const QString &name);
    QString FileName() const { return FFileName; }
    virtual bool ReadHeader(TOrbMemoryStream &) { return true; }
    // Records where object index starts; false when there is none.
    virtual bool IndexNextObject(TOrbMemoryStream &, int32_t) { return false; }
    bool MapStream(TOrbMemoryStream &stream);

private:
    QString FFileName;
};

class TOrbLayer : public TOrbENVPersistent {
    ORB_CLASS(TOrbLayer, TOrbENVPersistent)
public:
    explicit TOrbLayer(TOrbBase *globe);
    ~TOrbLayer() override;
    TOrbLayer(const TOrbLayer &) = delete;
    TOrbLayer &operator=(const TOrbLayer &) = delete;
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    QString GetClassTitle() const override;

    void LoadEnvironment(const OrbXML_Element *e) override;
    OrbXML_Element *SaveEnvironment() override;
    virtual void Assign(const TOrbLayer &other);
    virtual void ResetToDefaults();
    virtual void Render();
    virtual void RenderObjectTitle(TOrbObject *obj, TOrbPresenter *presenter);
    virtual void SourceNotify(int code, TOrbObjectData *item);
    bool IsVisibleAtAltitude() const;
    // The render state word of index i.
    uint16_t RenderState(int32_t i);
    TOrbObject *ObjectAtPoint(const TOrbPoint &p);
    TOrbObject *ObjectAtXY(int x, int y);
    // After given: the search starts behind it, and finds nothing when After is not here.
    TOrbObject *FindObjectByTitle(const QString &title, TOrbObject *after, bool *passed = nullptr);
    TOrbObject *FindObjectByID(int32_t id);
    int32_t SelectedCount();
    TOrbPresenter *FindPresenter(int32_t id) const;
    TOrbRect GetBounds();

    TOrbBase *Globe() const { return FGlobe; }
    TOrbLayerStore *LayerStore = nullptr;
    TOrbPresenterStore &Presenters() { return *FPresenters; }
    // The source, made (empty) when there is none.
    TOrbObjectSource *GetObjectSource();
    TOrbObjectSource *ObjectSource() const { return FSource; }
    void SetObjectSource(TOrbObjectSource *source);
    QString GetName() const;
    void SetName(const QString &name);
    bool Animated() const { return FAnimated; }
    bool Enabled() const { return FEnabled; }
    bool ShowTitles() const { return FShowTitles; }
    bool Visible() const { return FVisible; }
    bool NoInterrupt() const { return FNoInterrupt; }
    void SetAnimated(bool on) { SetFlag(FAnimated, on); }
    void SetEnabled(bool on) { SetFlag(FEnabled, on); }
    void SetShowTitles(bool on) { SetFlag(FShowTitles, on); }
    void SetVisible(bool on) { SetFlag(FVisible, on); }
    void SetNoInterrupt(bool on) { SetFlag(FNoInterrupt, on); }
    int32_t ZoomMin() const { return FZoomMin; }
    int32_t ZoomMax() const { return FZoomMax; }
    TOrbUnitTypes ZoomUnits() const { return FZoomUnits; }
    void SetZoomMin(int32_t v) { SetValue(FZoomMin, v); }
    void SetZoomMax(int32_t v) { SetValue(FZoomMax, v); }
    void SetZoomUnits(TOrbUnitTypes u);
    int32_t LayerColorAdjustPercent = 0;
    uint32_t LayerColorAdjustTarget = 0x808080;
    int GetIndex() const;
    void SetIndex(int n);
    bool Modified = false;

private:
    void SetFlag(bool &field, bool on);
    void SetValue(int32_t &field, int32_t v);
    void Redraw();

    TOrbBase *FGlobe;
    std::unique_ptr<TOrbPresenterStore> FPresenters;
    TOrbObjectSource *FSource = nullptr;
    QString FName;
    TOrbRect FBounds;
    bool FAnimated = false, FEnabled = true, FShowTitles = true, FVisible = true, FNoInterrupt = false;
    int32_t FZoomMin = 0, FZoomMax = 0;
    TOrbUnitTypes FZoomUnits = TOrbUnitTypes::NauticalMile;
};

class TOrbLayerStore : public TOrbENVPersistent {
    ORB_CLASS(TOrbLayerStore, TOrbENVPersistent)
public:
    explicit TOrbLayerStore(TOrbBase *globe);
    ~TOrbLayerStore() override;
    TOrbLayerStore(const TOrbLayerStore &) = delete;
    TOrbLayerStore &operator=(const TOrbLayerStore &) = delete;

    void LoadEnvironment(const OrbXML_Element *e) override;
    OrbXML_Element *SaveEnvironment() override;
    int Count() const { return int(FLayers.size()); }
    TOrbLayer *GetLayer(int i) const;
    TOrbRect GetBounds();
    void SetCount(int n);
    int32_t SelectedCount();
    TOrbObject *GetSelected(int n);
    void SetSelectedObject(TOrbObject *obj);
    // Takes the layer.
    void Add(TOrbLayer *layer);
    // Takes the layer out without freeing it.
    void Remove(TOrbLayer *layer);
    void Delete(TOrbLayer *layer);
    void Move(int from, int to);
    void Clear() { SetCount(0); }
    int IndexOf(const TOrbLayer *layer) const;
    int IndexOfName(const QString &name) const;
    TOrbLayer *LayerByName(const QString &name) const;
    TOrbObject *ObjectAtPoint(const TOrbPoint &p);
    TOrbObject *ObjectAtXY(int x, int y);
    TOrbObject *FindObjectByTitle(const QString &title, TOrbObject *after);
    TOrbObject *FindObjectByID(int32_t id);
    void Render(bool animated);
    TOrbPresenterStore &GlobalPresenters() { return *FGlobal; }
    // Forgets the single selection (the globe calls it when objects go away).
    void ForgetSelection() { FLastSelected = nullptr; }

private:
    TOrbBase *FGlobe;
    std::vector<TOrbLayer *> FLayers; // owned
    std::unique_ptr<TOrbPresenterStore> FGlobal;
    TOrbObject *FLastSelected = nullptr;
};

void RegisterLayerClasses();
