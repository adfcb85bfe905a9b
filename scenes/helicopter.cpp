/*
 * Gives the nose shards their random kick and constant pull before baking their paths, and maps
 * each shard's place, draws and time to its track parameter.
 */
#include "scenes/helicopter.h"

#include <algorithm>

#include "base/random15.h"
#include "geometry/debris.h"
#include "geometry/mesh.h"

void helicopter_shards_launch(mesh& m) {
    debris_build(m, 5.0);
    for (debris_piece& piece : m.pieces) {
        double r[9];
        // Every piece takes eight draws, r[0] unused, although only r1, r6, r7 and r8 shape its
        // kick.
        for (int i = 1; i <= 8; ++i) r[i] = random_unit();
        piece.velocity = vec3_make(float(0.2 * (4 * r[8] - 2 - 6 * r[1] * r[1] * r[1])),
                                   float(0.2 * (9 * r[7] - 2)), float(0.2 * (8 * r[6] - 4)));
        piece.acceleration = vec3_make(10, -6, 0);
    }
    debris_bake(m, 6, 20);
}

double helicopter_shard_param(double x, double r1, double r2, double t, double release) {
    // The loosening wave gives 0.2 per unit of t + 6 - 3x, capped at 9.7; for example x = 1 at t =
    // 0 gives 0.6.
    double u = std::min(0.2 * std::max(t + 6 - 3 * x, 0.0), 9.7);
    if (x < r2 - 3.4) u += 10.8 * std::max(t - release - x - 3 * r1, 0.0);
    return u;
}
