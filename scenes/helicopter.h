// The damaged helicopter's pieces that two scenes share: the city, where its nose breaks while
// it dives into the block, and the closing scene, where it hangs broken with the shards it shed.
// Both launch the nose's shards the same way and pose them by the same rule.
//
// Use: helicopter_shards_launch once after the mesh "meshes/Hellidist.obj" is loaded, then every
// frame debris_pose each piece at helicopter_shard_param. Nothing here fails or touches OpenGL;
// the launch draws from the random generator where the caller left it. Main thread only.
#pragma once

struct mesh;

// The nose's shards: debris_build with 5.0, then for every piece eight draws r1..r8, a kick of
// 0.2 (4 r8 - 2 - 6 r1^3, 9 r7 - 2, 8 r6 - 4) and a pull of (10, -6, 0) (they pop up a little and
// are blown back along the machine), baked for 6 s at 20 samples a second.
void helicopter_shards_launch(mesh& m);

// Track parameter of a nose shard whose centre (helicopter frame) has x, with its two draws r1
// and r2, at time t: a wave along +x loosens every shard (up to 9.7, still by its place), and
// from t = release on the shards at the broken end (x < r2 - 3.4) fall away one after another.
double helicopter_shard_param(double x, double r1, double r2, double t, double release);
