#pragma once
// Further flat world maps: azimuthal equidistant, cylindrical equal-area (with the
// Behrmann and Peters presets), Albers equal-area conic, Bonne and sinusoidal.

#include "OrbProjections.h"

// Shared plumbing of the formula-based models: radians in, screen out, and back.
class TFormulaPrj : public TCartesianPrj {
    ORB_CLASS(TFormulaPrj, TCartesianPrj)
public:
    using TCartesianPrj::TCartesianPrj;
    bool XYToPointLL(int32_t x, int32_t y, int32_t index) override;

protected:
    // The per-point path of model M, whose Forward is called directly so that it is inlined:
    // each model's PointLLToXY is this with its own class.
    template <class M> bool Project(const TOrbPoint &p, int32_t index) const;
    // phi and dLambda in radians; false where the point has no place on the map.
    virtual bool Forward(double phi, double dLambda, double &x, double &y) const = 0;
    // x and y in radians with y growing northwards.
    virtual void Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const = 0;
    // An azimuthal equidistant point from the unit vector's east and north parts seen from
    // the centre and the cosine of its distance; false at the antipode.
    static bool Azimuth(double east, double north, double cosc, double &x, double &y);
    Extended Parallel(int index) const { return FProjection->GetFloatProperty(index) * OrbPi / 180; }
    // A parallel with its sine and cosine, worked out again with the rest of the view.
    struct TParallel {
        Extended Radians = 0, Sin = 0, Cos = 1;
        double RadiansD = 0, SinD = 0, CosD = 1; // the same for the per-point paths
    };
    const TParallel &CentralParallel() const
    {
        View();
        return FCentral;
    }
    const TParallel &FirstParallel() const
    {
        View();
        return FFirst;
    }
    void Refresh() const override;

private:
    static void Recompute(TParallel &p, Extended degrees);
    mutable TParallel FCentral, FFirst;
};

class TAzimuthal2EquidistantPrj : public TFormulaPrj {
    ORB_CLASS(TAzimuthal2EquidistantPrj, TFormulaPrj)
public:
    explicit TAzimuthal2EquidistantPrj(TOrbProjection *projection);
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    void PaintSurface() override;

    bool PointLLToXY(const TOrbPoint &p, int32_t index) override;

protected:
    friend class TFormulaPrj; // its per-point path calls Forward directly
    bool Forward(double phi, double dLambda, double &x, double &y) const override;
    void Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const override;
};

class TAzimuthalEquidistantPrj : public TAzimuthal2EquidistantPrj {
    ORB_CLASS(TAzimuthalEquidistantPrj, TAzimuthal2EquidistantPrj)
public:
    using TAzimuthal2EquidistantPrj::TAzimuthal2EquidistantPrj;
    static TOrbRoot *NewInstance(TOrbRoot *owner);
};

class TEquidistantPrj : public TFormulaPrj {
    ORB_CLASS(TEquidistantPrj, TFormulaPrj)
public:
    explicit TEquidistantPrj(TOrbProjection *projection);
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    void PaintSurface() override;

    bool PointLLToXY(const TOrbPoint &p, int32_t index) override;

protected:
    friend class TFormulaPrj; // its per-point path calls Forward directly
    bool Forward(double phi, double dLambda, double &x, double &y) const override;
    void Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const override;
};

class TCylEqualAreaPrj : public TFormulaPrj {
    ORB_CLASS(TCylEqualAreaPrj, TFormulaPrj)
public:
    using TFormulaPrj::TFormulaPrj;
    static TOrbRoot *NewInstance(TOrbRoot *owner);

    bool PointLLToXY(const TOrbPoint &p, int32_t index) override;

protected:
    friend class TFormulaPrj; // its per-point path calls Forward directly
    bool Forward(double phi, double dLambda, double &x, double &y) const override;
    void Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const override;
};

class TBehrmannCylEqualAreaPrj : public TCylEqualAreaPrj {
    ORB_CLASS(TBehrmannCylEqualAreaPrj, TCylEqualAreaPrj)
public:
    explicit TBehrmannCylEqualAreaPrj(TOrbProjection *projection);
    static TOrbRoot *NewInstance(TOrbRoot *owner);
};

class TPetersPrj : public TCylEqualAreaPrj {
    ORB_CLASS(TPetersPrj, TCylEqualAreaPrj)
public:
    explicit TPetersPrj(TOrbProjection *projection);
    static TOrbRoot *NewInstance(TOrbRoot *owner);
};

class TAlbersEqualAreaConicPrj : public TFormulaPrj {
    ORB_CLASS(TAlbersEqualAreaConicPrj, TFormulaPrj)
public:
    explicit TAlbersEqualAreaConicPrj(TOrbProjection *projection);
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    void Assign(const TCustomProjectionModel &source) override;
    void PropertyChanged(int code) override;

    bool PointLLToXY(const TOrbPoint &p, int32_t index) override;

protected:
    friend class TFormulaPrj; // its per-point path calls Forward directly
    bool Forward(double phi, double dLambda, double &x, double &y) const override;
    void Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const override;

private:
    double FN = 1, FInverseN = 1, FRho0 = 1, FC = 1;
};

class TBonnePrj : public TFormulaPrj {
    ORB_CLASS(TBonnePrj, TFormulaPrj)
public:
    explicit TBonnePrj(TOrbProjection *projection);
    static TOrbRoot *NewInstance(TOrbRoot *owner);
    void Assign(const TCustomProjectionModel &source) override;
    void PropertyChanged(int code) override;

    bool PointLLToXY(const TOrbPoint &p, int32_t index) override;

protected:
    friend class TFormulaPrj; // its per-point path calls Forward directly
    bool Forward(double phi, double dLambda, double &x, double &y) const override;
    void Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const override;

private:
    double FCotPhi1 = 0;
};

class TSinusoidalPrj : public TFormulaPrj {
    ORB_CLASS(TSinusoidalPrj, TFormulaPrj)
public:
    using TFormulaPrj::TFormulaPrj;
    static TOrbRoot *NewInstance(TOrbRoot *owner);

    bool PointLLToXY(const TOrbPoint &p, int32_t index) override;

protected:
    friend class TFormulaPrj; // its per-point path calls Forward directly
    bool Forward(double phi, double dLambda, double &x, double &y) const override;
    void Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const override;
};

void RegisterOrbProjectionClasses();
