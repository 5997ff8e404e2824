#pragma once
// Presenters: the named drawing styles that objects refer to by number (point marks,
// polygons and polylines, titles), and the stores that hold them by ID.

#include "OrbAttributes.h"
#include "OrbBase.h"
#include "OrbObjects.h"

#include <QImage>
#include <memory>
#include <vector>

class TOrbCanvas;

enum class TTitleAlignment : uint8_t {
    taNone, taCenter, taLeft, taRight, taTopLeft, taTop, taTopRight, taBottomLeft, taBottom, taBottomRight
};

enum class TPointPresenterType : uint8_t {
    ppNone, ppFontSymbol, ppImage, ppDot, ppCircle, ppSquare, ppDiamond,
    ppTriangleUp, ppTriangleDown, ppTriangleLeft, ppTriangleRight
};

class TOrbPresenter : public TOrbENVPersistent {
    ORB_CLASS(TOrbPresenter, TOrbENVPersistent)
public:
    TOrbPresenter(TOrbBase *globe, int32_t presenterID);
    ~TOrbPresenter() override;
    TOrbPresenter(const TOrbPresenter &) = delete;
    TOrbPresenter &operator=(const TOrbPresenter &) = delete;

    void LoadEnvironment(const OrbXML_Element *e) override;
    OrbXML_Element *SaveEnvironment() override;
    virtual void WriteToStream(TOrbStreamWriter &w);
    virtual void ReadFromStream(TOrbStreamReader &r);
    virtual void RenderObject(TOrbObject *obj, uint16_t state) = 0;
    // Setting skip suppresses the object's title.
    virtual void BeforeRenderTitle(TOrbObject *, bool &) {}
    virtual TOrbPresenter *Clone(TOrbBase *globe) const;
    virtual bool HitTest(const TOrbPoint &p, int32_t tolerance, TOrbObject *obj);
    virtual void Assign(const TOrbPresenter &source);

    TOrbBase *Globe() const { return FGlobe; }
    TOrbCanvas *Canvas() const;
    TOrbFont &TitleFont() { return FTitleFont; }
    const TOrbFont &TitleFont() const { return FTitleFont; }
    TTitleAlignment TitleAlignment = TTitleAlignment::taNone;
    int32_t TitleOffset = 0;
    int32_t PresenterID = 0;
    QString Name;
    bool Hidden = false;

protected:
    TOrbBase *FGlobe;
    TOrbFont FTitleFont;
};

class TPointPresenter : public TOrbPresenter {
    ORB_CLASS(TPointPresenter, TOrbPresenter)
public:
    TPointPresenter(TOrbBase *globe, int32_t presenterID);
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    void LoadEnvironment(const OrbXML_Element *e) override;
    OrbXML_Element *SaveEnvironment() override;
    void WriteToStream(TOrbStreamWriter &w) override;
    void ReadFromStream(TOrbStreamReader &r) override;
    void RenderObject(TOrbObject *obj, uint16_t state) override;
    bool HitTest(const TOrbPoint &p, int32_t tolerance, TOrbObject *obj) override;
    void Assign(const TOrbPresenter &source) override;

    // The first point presenter of the store with these settings; a nil tool matches any.
    static int32_t FindMatching(const class TOrbPresenterStore &store, const TOrbPen *pen, const TOrbBrush *brush,
                                const TOrbFont *pointFont, const TOrbFont *titleFont, TPointPresenterType type,
                                TOrbUnitTypes unit, int32_t size, const QString &imageName);

    TOrbPen &PointPen() { return FPen; }
    TOrbBrush &PointBrush() { return FBrush; }
    TOrbFont &PointFont() { return FFont; }
    TPointPresenterType PointType = TPointPresenterType::ppCircle;
    int16_t SymbolIndex = 0;
    TOrbUnitTypes PointUnit() const { return FUnit; }
    int32_t PointSize() const { return FSize; }
    int32_t MaxPointSize() const { return FMaxSize; }
    void SetPointUnit(TOrbUnitTypes u);
    void SetPointSize(int32_t s);
    void SetMaxPointSize(int32_t m) { FMaxSize = m; }
    // A picture given here stays the caller's.
    void SetImage(const QImage *image);
    const QImage *Image() const { return FImage; }
    QString ImageName() const { return FImageName; }
    void SetImageName(const QString &name);

private:
    // The half size of a mark in pixels.
    int32_t HalfSize() const;
    void DrawMark(const TOrbPoint &at, bool selected);

    TOrbPen FPen;
    TOrbBrush FBrush;
    TOrbFont FFont;
    TOrbUnitTypes FUnit = TOrbUnitTypes::Pixel;
    int32_t FSize = 6;
    int32_t FMaxSize = 0;
    const QImage *FImage = nullptr;
    std::unique_ptr<QImage> FOwnImage;
    QString FImageName;
};

class TPolyPresenter : public TOrbPresenter {
    ORB_CLASS(TPolyPresenter, TOrbPresenter)
public:
    TPolyPresenter(TOrbBase *globe, int32_t presenterID);
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    void LoadEnvironment(const OrbXML_Element *e) override;
    OrbXML_Element *SaveEnvironment() override;
    void WriteToStream(TOrbStreamWriter &w) override;
    void ReadFromStream(TOrbStreamReader &r) override;
    void RenderObject(TOrbObject *obj, uint16_t state) override;
    void Assign(const TOrbPresenter &source) override;

    // The first poly presenter of the store with this pen and brush (nil matches any) and,
    // when one is given, this title font; with a class name, only presenters of that class.
    static int32_t FindMatching(const class TOrbPresenterStore &store, const TOrbPen *pen, const TOrbFont *titleFont,
                                const TOrbBrush *brush, const QString &className = QString());

    TOrbPen &PolyPen() { return FPen; }
    TOrbBrush &PolyBrush() { return FBrush; }

protected:
    void Draw(TOrbObject *obj, uint16_t state);
    virtual bool HasBrushRecord() const { return true; }

    TOrbPen FPen;
    TOrbBrush FBrush;
};

class TPolygonPresenter : public TPolyPresenter {
    ORB_CLASS(TPolygonPresenter, TPolyPresenter)
public:
    TPolygonPresenter(TOrbBase *globe, int32_t presenterID);
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    void RenderObject(TOrbObject *obj, uint16_t state) override;
};

class TPolylinePresenter : public TPolyPresenter {
    ORB_CLASS(TPolylinePresenter, TPolyPresenter)
public:
    TPolylinePresenter(TOrbBase *globe, int32_t presenterID);
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    void RenderObject(TOrbObject *obj, uint16_t state) override;

protected:
    bool HasBrushRecord() const override { return false; }
};

class TOrbPresenterStore : public TOrbENVPersistent {
    ORB_CLASS(TOrbPresenterStore, TOrbENVPersistent)
public:
    explicit TOrbPresenterStore(TOrbBase *globe);
    ~TOrbPresenterStore() override;
    TOrbPresenterStore(const TOrbPresenterStore &) = delete;
    TOrbPresenterStore &operator=(const TOrbPresenterStore &) = delete;

    void LoadEnvironment(const OrbXML_Element *e) override;
    OrbXML_Element *SaveEnvironment() override;
    TOrbPresenter *GetPresenter(int i) const { return FItems[size_t(i)].get(); }
    int Count() const { return int(FItems.size()); }
    // Takes the presenter and returns its ID; a presenter whose ID is taken is declined (its
    // ID is returned and it stays the caller's): check Contains to know which.
    int32_t Add(TOrbPresenter *presenter);
    bool Contains(const TOrbPresenter *presenter) const;
    // With global, the layer store's global presenters are searched when this store has none.
    TOrbPresenter *FindByID(int32_t id, bool global) const;
    // Takes the presenter out without freeing it.
    void Remove(TOrbPresenter *presenter);
    void Clear();
    void Assign(const TOrbPresenterStore &source);
    void Assign(const TOrbPresenter &source);
    bool Modified = false;

private:
    TOrbBase *FGlobe;
    std::vector<std::unique_ptr<TOrbPresenter>> FItems;
};

// Creates a presenter of a registered class; nullptr when the class is no presenter.
TOrbPresenter *OrbCreatePresenter(const QString &className, TOrbBase *globe);
void RegisterPresenterClasses();
