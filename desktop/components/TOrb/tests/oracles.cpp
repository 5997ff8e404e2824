// Reference answers for the globe tests: forward transforms of a cartographic projection library,
// and inverse and direct geodesics on the sphere from an external geodesic solver program.
#include "oracles.h"

#include <proj.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTextStream>
#include <stdexcept>

// PROJ's failure to parse the definition does not throw here: proj_create returns null and Valid()
// reports it, so a test must ask Valid() before it calls Forward.
ProjOracle::ProjOracle(const std::string &definition) : FCtx(proj_context_create()), FPj(nullptr)
{
    FPj = proj_create(FCtx, definition.c_str());
}

ProjOracle::~ProjOracle()
{
    if (FPj)
        proj_destroy(FPj);
    // The projection was created in this context, so the context goes last.
    proj_context_destroy(FCtx);
}

bool ProjOracle::Forward(double lonRad, double latRad, double &x, double &y) const
{
    // The error number stays set on the projection object, so without this reset one point outside
    // the projection would make later good points fail too.
    proj_errno_reset(FPj);
    const PJ_COORD out = proj_trans(FPj, PJ_FWD, proj_coord(lonRad, latRad, 0, 0));
    // PROJ marks a failed transform with HUGE_VAL coordinates; x and y keep the caller's values
    // then.
    if (proj_errno(FPj) != 0 || out.xy.x == HUGE_VAL)
        return false;
    x = out.xy.x;
    y = out.xy.y;
    return true;
}

namespace {

// Runs GeodSolve with the sphere's radius and the extra arguments on the input lines.
QString RunGeodSolve(const QStringList &extra, const QString &input, double radius)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("GeodSolve"));
    if (program.isEmpty())
        throw std::runtime_error("GeodSolve not found on PATH (package geographiclib-tools)");
    QProcess p;
    // Flattening 0 after the radius turns the ellipsoid into a sphere, and 17 significant digits
    // carry a double through text unchanged.
    p.start(program, extra + QStringList{QStringLiteral("-e"), QString::number(radius, 'g', 17), QStringLiteral("0"),
                                         QStringLiteral("-p"), QStringLiteral("9")});
    if (!p.waitForStarted(10000))
        throw std::runtime_error("GeodSolve did not start");
    p.write(input.toLatin1());
    // GeodSolve reads lines until end of input, so without this close it would wait for more and
    // the wait below would time out.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        throw std::runtime_error("GeodSolve failed: " + p.readAllStandardError().toStdString());
    return QString::fromLatin1(p.readAllStandardOutput());
}

} // namespace

void SolveGeodesics(std::vector<GeodInverse> &cases, double radius)
{
    QString input;
    QTextStream in(&input);
    // The stream's default of 6 significant digits would round the coordinates.
    in.setRealNumberPrecision(17);
    for (const GeodInverse &c : cases)
        in << c.Lat1 << ' ' << c.Lon1 << ' ' << c.Lat2 << ' ' << c.Lon2 << '\n';
    in.flush();
    QString output = RunGeodSolve({QStringLiteral("-i")}, input, radius);
    QTextStream out(&output);
    for (GeodInverse &c : cases) {
        double azi2 = 0;
        // An inverse line holds both azimuths and then the distance; the second azimuth is read
        // only to reach the distance.
        out >> c.Azimuth1 >> azi2 >> c.Distance;
        if (out.status() != QTextStream::Ok)
            throw std::runtime_error("GeodSolve output is short");
    }
}

// Without -i GeodSolve solves the direct problem, answering with latitude, longitude and the
// azimuth at the far end. Answers are matched to cases by order alone.
void SolveDirectGeodesics(std::vector<GeodDirect> &cases, double radius)
{
    QString input;
    QTextStream in(&input);
    in.setRealNumberPrecision(17);
    for (const GeodDirect &c : cases)
        in << c.Lat1 << ' ' << c.Lon1 << ' ' << c.Azimuth1 << ' ' << c.Distance << '\n';
    in.flush();
    QString output = RunGeodSolve({}, input, radius);
    QTextStream out(&output);
    for (GeodDirect &c : cases) {
        double azi2 = 0;
        out >> c.Lat2 >> c.Lon2 >> azi2;
        if (out.status() != QTextStream::Ok)
            throw std::runtime_error("GeodSolve output is short");
    }
}
