/*
 * Runs one frame of the helicopter game: game_frame_begin turns the frame input into lane,
 * pull-back, game time and camera; game_step_update fires, moves each live object, lets enemies
 * shoot and applies missile hits; game_step_finish restarts the level on a loss or a win. All
 * state lives in game_state, whose object list reuses dead entries for later shots. Sounds are
 * only queued in game_sounds.
 */
#include "game/game_rules.h"

#include <algorithm>
#include <cmath>

#include "base/random15.h"
#include "base/vec_math.h"

namespace {

double clamp(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

double distance(const vec3& a, const vec3& b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Stores the object in the first dead slot, or appends it.
void object_add(std::vector<game_object>& objects, const game_object& object) {
    // Reusing a dead slot keeps the list from growing with every shot; game_free_slot returns the
    // size when none is dead.
    const size_t slot = game_free_slot(objects);
    if (slot < objects.size()) objects[slot] = object;
    else objects.push_back(object);
}

game_object shot_make(int32_t kind, double lane, double z) {
    game_object shot;
    shot.place = vec3_make(float(lane), 0, float(z));
    shot.kind = kind;
    shot.alive = 1;
    shot.health = game_shot_health;
    shot.age = shot.phase = shot.height = shot.fire_timer = shot.flash = 0;
    return shot;
}

// A placed object: its lane is drawn first when it is random, then its phase, then its timer.
void place(std::vector<game_object>& objects, int32_t kind, double lane, double z) {
    game_object o;
    o.place = vec3_make(float(lane), 0, float(z));
    o.kind = kind;
    o.alive = 1;
    o.health = 1;
    o.age = 0;
    o.height = 0;
    // Exactly two draws per object, phase then timer; changing that count or order shifts every
    // later object's draws.
    o.phase = random_unit();
    o.fire_timer = 8 * random_unit();
    objects.push_back(o);
}

// count objects from z0 on, `spacing` apart, each on a random lane.
void place_row(std::vector<game_object>& objects, int32_t kind, double z0, double spacing, int count) {
    for (int i = 0; i < count; ++i) {
        const double lane = random_unit();
        place(objects, kind, lane, z0 + spacing * i);
    }
}

// The weaving of the enemies: lane = 0.5 + 0.5 sin(rate x age x (phase + 1)).
double weave(double rate, const game_object& o) {
    // Example: rate 0.5, phase 0, age π gives 0.5 + 0.5 sin(π/2) = 1, the far lane; a higher phase
    // ages the object faster and weaves it faster still.
    return 0.5 + 0.5 * std::sin(rate * o.age * (o.phase + 1));
}

// How often a kind fires (seconds of fire timer), 0 for kinds that do not.
double fire_interval(int32_t kind) {
    // The timer grows by (0.2 phase + 1) per second, so an enemy of phase 0 fires every 3 s and
    // one of phase 1 every 2.5 s.
    switch (kind) {
    case game_boss: return 0.2;
    case game_enemy: return 3.0;
    case game_fighter: return 0.8;
    default: return 0;
    }
}

void sound_play(game_sounds& sounds, int sample) { sounds.push_back(game_sound{false, sample}); }

void fire(game_state& s, const game_frame_input& input, game_sounds& sounds) {
    s.fire_cooldown = clamp(s.fire_cooldown + s.step, 0, 1);
    if (!input.fire) {
        // Releasing the button makes the next press fire at once.
        if (s.fire_latch) {
            // With the cooldown at 1, the next press fires at once whenever the interval is below
            // 1.
            s.fire_cooldown = 1;
            s.fire_latch = false;
        }
    } else {
        s.fire_latch = true;
    }
    const bool rapid = s.rapid_fire_time > 0.001;
    const double interval = rapid ? game_rapid_fire_interval : game_fire_interval;
    const int shots = rapid ? game_rapid_fire_shots : 1;
    const bool firing = input.fire && s.fire_cooldown > interval;
    s.fired = firing;
    if (!firing) return;
    for (int i = 0; i < shots; ++i) {
        if (i == 0) sound_play(sounds, 1);
        double lane = s.lane + 0.05 * i, z = s.heli_pos.z;
        if (rapid) {
            // A fan of six in front of the helicopter, the middle ones furthest ahead.
            lane = s.lane + 0.02 * (i - 2);
            // Example: i = 0 sits at the helicopter's z − 20 and i = 2 and 3 at about z − 6.7, as
            // sin(2π/5) ≈ 0.95.
            z = s.heli_pos.z - 20 + 14 * std::sin(pi * i / 5);
        }
        object_add(s.objects, shot_make(game_missile, lane, z));
    }
    s.fire_latch = true;
    s.fire_cooldown = 0;
}

// Ages, motion, hazards and pickups of one object.
void object_update(game_state& s, game_object& o) {
    const double step = s.step;
    o.age += (o.phase * 0.1 + 1) * step;
    o.fire_timer += (o.phase * 0.2 + 1) * step;
    o.flash = std::max(0.0, o.flash - 1.5 * step);
    switch (o.kind) {
    case game_enemy: o.place.x = float(weave(0.5, o)); break;
    case game_crawler: o.place.x = float(weave(0.15, o)); break;
    case game_fighter: o.place.x = float(weave(0.7, o)); break;
    case game_missile: o.place.z = float(o.place.z + game_shot_speed * step); break;
    case game_enemy_shot: o.place.z = float(o.place.z - game_shot_speed * step); break;
    case game_jumper:
        // The jumper rests at height −33 while the sine is negative and peaks at −3.
        o.height = std::max(0.0, 30 * std::sin(2 * o.age * (o.phase + 1))) - 33;
        break;
    case game_boss:
        if (s.game_time >= game_boss_advance_time) o.place.z = float(o.place.z + 20 * step);
        if (s.game_time >= game_boss_decay_time) o.health -= 0.1 * step;
        break;
    default: break;
    }
    // Copied after the move but before the age check, so a missile that expires this frame can
    // still hit this frame.
    if (o.kind == game_missile) s.shots_this_frame.push_back(o);
    if ((o.kind == game_missile || o.kind == game_enemy_shot) && o.age > game_shot_life) o.alive = 0;

    const double d = distance(game_object_position(o), s.heli_pos);
    // Every kind not excluded by game_kind_is_hazard counts, enemy shots included, and each drains
    // separately, so two hazards in reach drain twice as fast.
    if (game_kind_is_hazard(o.kind) && d < game_hazard_reach) {
        ++s.hazards_near;
        s.bank = 2 * random_unit() - 1;  // a jolt
        if (s.game_time > game_grace_time) s.energy -= game_drain_rate * step;
    }
    if (o.kind == game_energy_pickup && d < game_hazard_reach) {
        o.alive = 0;
        s.energy = 1;
    }
    if (o.kind == game_rapid_fire_pickup && d < game_hazard_reach) {
        o.alive = 0;
        s.rapid_fire_time = game_rapid_fire_seconds;
    }
    if (o.health < 0.0001) o.alive = 0;
}

void enemy_fire(game_state& s) {
    // Indices, not references: a new shot may be appended while the list is walked.
    for (size_t i = 0; i < s.objects.size(); ++i) {
        // A copy, because object_add may append and move the storage; the timer is reset through
        // the index.
        const game_object o = s.objects[i];
        const double interval = fire_interval(o.kind);
        if (!o.alive || interval <= 0 || o.fire_timer < interval) continue;
        s.objects[i].fire_timer = 0;
        double lane = o.place.x;
        if (o.kind == game_boss) lane = random_unit();
        object_add(s.objects, shot_make(game_enemy_shot, lane, o.place.z));
    }
}

void missile_hits(game_state& s, game_sounds& sounds) {
    // Missiles are not removed on a hit: shots_this_frame holds copies, so one missile can hit
    // several objects and hit again next frame.
    for (game_object& o : s.objects) {
        if (!o.alive || !game_kind_can_be_shot(o.kind)) continue;
        const vec3 p = game_object_position(o);
        for (const game_object& shot : s.shots_this_frame) {
            if (distance(p, game_object_position(shot)) >= game_missile_reach) continue;
            // Damage scales with the step and comes once per missile in reach, so missiles in
            // reach stack.
            o.health -= game_missile_damage * s.step;
            o.flash = 1;
            sound_play(sounds, 2);
            if (o.kind == game_boss) o.health += game_boss_recovery * s.step;
            if (o.health < 0.0001) {
                o.alive = 0;
                s.score += game_kill_points(o.kind);
                sound_play(sounds, 2);
                // One kill is counted once, however many missiles are still in reach.
                break;
            }
        }
    }
}

}  // namespace

size_t game_free_slot(const std::vector<game_object>& objects) {
    for (size_t i = 0; i < objects.size(); ++i)
        if (!objects[i].alive) return i;
    return objects.size();
}

vec3 game_track_position(double lane, double height, double z) {
    // Lane 0 maps to angle π/2 (x = R, y = height), lane 0.5 to π (x = 0, y = height − R) and lane
    // 1 to 3π/2 (x = −R): the lower half of a circle.
    const double a = clamp(lane, 0, 1) * pi + pi / 2;
    return vec3_make(float(game_track_radius * std::sin(a)),
                     float(game_track_radius * std::cos(a) + height), float(z));
}

vec3 game_object_position(const game_object& o) {
    return game_track_position(o.place.x, o.height, o.place.z);
}

bool game_kind_is_hazard(int32_t kind) {
    // Anything not listed is a hazard, so a new kind drains energy unless added here.
    switch (kind) {
    case game_missile:
    case game_sign_ready:
    case game_sign_stage2:
    case game_sign_stage3:
    case game_sign_stage4:
    case game_sign_accomplished:
    case game_energy_pickup:
        return false;
    default:
        return true;
    }
}

bool game_kind_can_be_shot(int32_t kind) {
    return kind == game_enemy || kind == game_crawler || kind == game_boss ||
           kind == game_enemy_shot || kind == game_fighter;
}

bool game_kind_is_sign(int32_t kind) {
    return (kind >= game_sign_ready && kind <= game_sign_stage4) || kind == game_sign_accomplished ||
           kind == game_title;
}

double game_kill_points(int32_t kind) { return double(kind) + 1; }

void game_level_build(std::vector<game_object>& objects) {
    // The order of these calls fixes which random draws each object takes; reordering them changes
    // the layout.
    for (double lane : {0.3, 0.8}) place(objects, game_energy_pickup, lane, 1230);
    place(objects, game_energy_pickup, 0.6, 3730);
    place(objects, game_energy_pickup, 0.8, 4230);
    for (double z : {800.0, 3800.0})
        for (double lane : {0.2, 0.4, 0.6, 0.8}) place(objects, game_rapid_fire_pickup, lane, z);
    // The first wave keeps to the middle of the track.
    for (int i = 0; i < 25; ++i) {
        const double lane = 0.3 + 0.2 * random_unit();
        place(objects, game_enemy, lane, 220 + 30 * i);
    }
    place_row(objects, game_crawler, 920, 11, 85);
    place_row(objects, game_enemy, 3900, 5, 85);
    place_row(objects, game_jumper, 2000, 20, 35);
    place_row(objects, game_enemy, 4700, 10, 25);
    place_row(objects, game_enemy, 3000, 1, 18);
    place_row(objects, game_jumper, 4020, 40, 14);
    place_row(objects, game_obstacle, 3015, 30, 13);
    place_row(objects, game_obstacle, 3018, 36, 5);
    place_row(objects, game_enemy, 2360, 90, 15);
    const double sign_z[4] = {130, 1350, 2650, 3950};
    for (int i = 0; i < 4; ++i) place(objects, game_sign_ready + i, 0, sign_z[i]);
    place(objects, game_boss, 0, 5380);
    place(objects, game_sign_accomplished, 0, 6000);
    place(objects, game_title, 0, 50);
}

void game_reset(game_state& s, game_sounds& sounds) {
    sounds.push_back(game_sound{true, 0});
    s.objects.clear();
    s.music_cue_played = false;
    game_level_build(s.objects);
    s.energy = 1;
    s.fire_latch = false;
    // Score, rapid_fire_time and fire_cooldown are left as they are; callers decide the score.
    s.lane_prev = s.bank_smooth = s.bank = s.game_time = s.lane = 0;
    ++s.run;
}

double game_camera_pull(double t) {
    // pull rises from 0 to 1 over t = 170 to 173.3, holds, and falls back over 180 to 183.3; with
    // k = 1 the result is 15(1 − cos π pull), e.g. 15 at t ≈ 171.67.
    const double pull = clamp((t - 170) * 0.3, 0, 1) - clamp((t - 180) * 0.3, 0, 1);
    return 30 * ease_cosine(pull, 1);
}

game_camera game_frame_begin(game_state& s, const game_frame_input& in, double* frame_dt) {
    // s.step keeps the raw frame time for motion, while the caller's frame_dt becomes the scaled
    // game step that advances game_time.
    s.step = *frame_dt;
    s.speed_z = in.z;
    *frame_dt = (25 * in.z + 1) * *frame_dt * game_clock_rate;
    s.game_time += *frame_dt;
    if (in.right_button) s.energy = 1;
    s.heli_energy = s.energy;

    s.lane = clamp(0.1 * in.x, 0, 1);
    s.heli_pos = game_track_position(s.lane, 0, 0);
    s.track_z = game_track_speed * s.game_time;

    game_camera cam;
    const double eye_lift = 10 * clamp(in.z, -2, 2);
    cam.eye[0] = 0;
    cam.eye[1] = 15 + eye_lift;
    // Taken from track_z before the pull-back is subtracted, so pulling back moves the helicopter
    // toward the camera, not both.
    cam.eye[2] = s.track_z - 50 - game_camera_pull(s.game_time);
    cam.target[0] = cam.target[1] = 0;
    cam.target[2] = s.track_z;
    cam.up[0] = -0.01 * s.heli_pos.x;
    cam.up[1] = 1;
    cam.up[2] = 0;

    s.pull_back = clamp(2 * in.y, 0, 20);
    s.track_z = game_track_speed * s.game_time - s.pull_back;
    s.heli_pos.z = float(s.track_z);

    // A lane change kicks the bank by sin(π × change); the bank then drifts toward 0 by one per
    // second, and bank_smooth moves toward it by half the gap times the step.
    s.bank += std::sin(pi * (s.lane - s.lane_prev));
    if (s.bank < 0) s.bank += s.step;
    if (s.bank > 0) s.bank -= s.step;
    s.bank_smooth += (s.bank - s.bank_smooth) * 0.5 * s.step;
    cam.target[0] += 2 * s.bank_smooth;
    cam.eye[0] -= 12 * s.bank_smooth;
    s.lane_prev = s.lane;
    return cam;
}

void game_step_update(game_state& s, const game_frame_input& in, game_sounds& sounds) {
    if (s.game_time > game_music_cue_time && !s.music_cue_played) {
        sound_play(sounds, 4);
        s.music_cue_played = true;
    }
    // Firing comes before the updates, so new missiles move and can hit in their first frame.
    fire(s, in, sounds);
    if (!s.objects.empty() && !s.objects.back().alive) s.objects.pop_back();
    s.rapid_fire_time = std::max(0.0, s.rapid_fire_time - s.step);
    s.shots_this_frame.clear();
    s.hazards_near = 0;
    for (game_object& o : s.objects)
        if (o.alive) object_update(s, o);

    const double seed = std::trunc(s.game_time * 42342342343424.0);
    // 9.2e18 keeps the value inside int64 range before it is cut to 32 bits; larger values seed 0.
    // Example: game time 1e-13 gives trunc(4.23) = 4.
    random15_seed(std::fabs(seed) < 9.2e18 ? uint32_t(uint64_t(int64_t(seed))) : 0u);
    enemy_fire(s);
    missile_hits(s, sounds);
}

void game_step_finish(game_state& s, game_sounds& sounds) {
    // Losing is checked first and zeroes game_time, so unless game_win_time is negative the same
    // frame cannot also win.
    if (s.energy < game_lose_energy) {
        s.energy = 1;
        game_reset(s, sounds);
        s.game_time = 0;
        s.score = 0;
    }
    if (s.game_time > game_win_time) {
        s.score += game_win_bonus;
        s.energy = 1;
        game_reset(s, sounds);
        s.game_time = 0;
    }
}

game_camera game_frame(game_state& s, const game_frame_input& in, double* frame_dt, game_sounds& sounds) {
    // The camera is computed before the update, so a restarting frame still shows the camera from
    // before the restart.
    const game_camera cam = game_frame_begin(s, in, frame_dt);
    game_step_update(s, in, sounds);
    game_step_finish(s, sounds);
    return cam;
}
