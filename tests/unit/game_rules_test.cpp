// The game's rules without drawing: fire timing, the grace period, shot lives, damage, kills,
// losing and winning, the right button's refill, the music cue, the camera's pull-back and the
// level layout. Most cases run on an empty track with a few objects placed by hand, at a time
// step that is exact in binary so that the frame counts are exact too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "base/random15.h"
#include "game/game_rules.h"
#include "game/part_game.h"

namespace {

// Adding 1/128 repeatedly gives no rounding error, so a time reached in n frames is exactly n/128,
// and 0.4 s falls between frames 51 and 52.
constexpr double step_128 = 1.0 / 128;
// Input z that stops the game clock ((25 z + 1) = 0): the helicopter then stays where it is,
// next to whatever stands there.
constexpr double clock_stopped = -0.04;

// An empty track with the helicopter at the bottom (lane 0.5) at game time t.
game_state empty_track(double t) {
    game_state s;
    s.game_time = t;
    s.energy = 1;
    // Clearing the objects leaves only what each test pushes, whatever a default game_state holds.
    s.objects.clear();
    return s;
}

game_frame_input at_lane(double lane) {
    game_frame_input in;
    // The frame input's x covers ten units per lane, so lane 0.5 is x = 5.
    in.x = 10 * lane;
    return in;
}

game_object object_at(int32_t kind, double lane, double z) {
    game_object o;
    o.place = vec3_make(float(lane), 0, float(z));
    o.kind = kind;
    o.alive = 1;
    // Shots start at game_shot_health and everything else at 1. These are the starting values the
    // damage test measures losses from.
    o.health = kind == game_enemy_shot || kind == game_missile ? game_shot_health : 1;
    return o;
}

// Runs one frame and returns the sounds it asked for.
game_sounds frame(game_state& s, const game_frame_input& in, double step) {
    game_sounds sounds;
    // game_frame takes the step by pointer; the local copy keeps the caller's step unchanged
    // whatever the frame does with it.
    double dt = step;
    game_frame(s, in, &dt, sounds);
    return sounds;
}

int missiles_alive(const game_state& s) {
    int n = 0;
    for (const game_object& o : s.objects) n += o.alive && o.kind == game_missile;
    return n;
}

int count_sample(const game_sounds& sounds, int sample) {
    int n = 0;
    // Entries that restart the music are skipped, so only played samples are counted.
    for (const game_sound& s : sounds) n += !s.restart_music && s.sample == sample;
    return n;
}

TEST(game_rules, fire_timing) {
    struct fire_case {
        const char* name;
        bool rapid;
        double cooldown;             // at the start
        std::vector<int> released;   // frames in which the button is up
        int frames;
        std::vector<int> volleys;    // frames that fire
        int per_volley;
    };
    // At 128 frames per second 0.4 s is 51.2 frames and 0.05 s is 6.4: a volley comes in the
    // first frame whose cooldown has passed the interval.
    const fire_case cases[] = {
        {"held with a full cooldown fires at once, then every 0.4 s", false, 1, {}, 110, {0, 52, 104}, 1},
        {"held with an empty cooldown waits for the interval", false, 0, {}, 60, {51}, 1},
        {"rapid fire: six missiles every 0.05 s", true, 1, {}, 20, {0, 7, 14}, 6},
        {"releasing and pressing again fires at once", false, 1, {10, 11}, 30, {0, 12}, 1},
        {"a release after the interval has passed fires at the press", false, 1, {70}, 80, {0, 52, 71}, 1},
    };
    // The expected frames trace as follows. In the first case, firing in frame 0 starts the wait
    // again, and frames 1 to 52 add 52 steps, 0.406 s, the first sum past 0.4, so the next volley
    // is frame 52. With an empty cooldown, frames 0 to 51 add those 52 steps, so the first volley
    // is frame 51. Rapid fire needs 7 steps, 0.055 s, giving frames 7 and 14.
    for (const fire_case& c : cases) {
        game_state s = empty_track(10);
        s.fire_cooldown = c.cooldown;
        // The latch is set the same way for every case, whatever empty_track leaves in it.
        s.fire_latch = false;
        // Rapid fire wears off after 5 s; these runs are shorter.
        if (c.rapid) s.rapid_fire_time = game_rapid_fire_seconds;
        std::vector<int> volleys;
        for (int f = 0; f < c.frames; ++f) {
            game_frame_input in = at_lane(0.5);
            // The button is held in every frame that is not listed in released.
            in.fire = std::find(c.released.begin(), c.released.end(), f) == c.released.end();
            const int before = missiles_alive(s);
            const game_sounds sounds = frame(s, in, step_128);
            const int added = missiles_alive(s) - before;
            if (added > 0) {
                volleys.push_back(f);
                EXPECT_EQ(added, c.per_volley) << c.name << ", frame " << f;
                // Sample 1 is the launch sound. It plays once per volley even when rapid fire adds
                // six missiles.
                EXPECT_EQ(count_sample(sounds, 1), 1) << c.name << ": one launch sound per volley";
            }
        }
        EXPECT_EQ(volleys, c.volleys) << c.name;
    }
}

TEST(game_rules, rapid_fire_fans_six_missiles_around_the_lane) {
    game_state s = empty_track(10);
    s.fire_cooldown = 1;
    // A full cooldown makes a volley due in this first frame, and rapid_fire_time 1 keeps rapid
    // fire on while it happens.
    s.rapid_fire_time = 1;
    game_frame_input in = at_lane(0.5);
    in.fire = true;
    frame(s, in, step_128);
    std::vector<double> lanes, ahead;
    for (const game_object& o : s.objects)
        if (o.alive && o.kind == game_missile) {
            lanes.push_back(o.place.x);
            // Placed behind the helicopter, then moved forward by this frame's step.
            ahead.push_back(o.place.z - s.heli_pos.z - game_shot_speed * step_128);
        }
    ASSERT_EQ(lanes.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        // The lanes step by 0.02 from 0.46 to 0.56 around lane 0.5. The offsets follow a sine
        // arch: missiles 0 and 5 start 20 behind, while missiles 2 and 3 start about 6.7 behind.
        EXPECT_NEAR(lanes[i], 0.5 + 0.02 * (double(i) - 2), 1e-6) << i;
        EXPECT_NEAR(ahead[i], -20 + 14 * std::sin(3.14159265358979 * double(i) / 5), 1e-3) << i;
    }
}

TEST(game_rules, missiles_and_enemy_shots_live_2_s_and_travel_400_units) {
    struct life_case {
        int32_t kind;
        double direction;
    };
    for (const life_case& c : {life_case{game_missile, 1}, life_case{game_enemy_shot, -1}}) {
        game_state s = empty_track(10);
        // Far from the helicopter, so the shot never comes near it.
        game_object shot = object_at(c.kind, 1.0, 2000);
        shot.phase = 0;
        s.objects.push_back(shot);
        int frames = 0;
        double last_z = 2000;
        // The frame limit ends the loop if the shot never dies.
        while (s.objects[0].alive && frames < 1000) {
            last_z = s.objects[0].place.z;
            frame(s, at_lane(0), step_128);
            ++frames;
        }
        // It dies in the first frame in which its age passes 2 s, 400 units from where it
        // started.
        EXPECT_EQ(frames, 257) << "kind " << c.kind;
        // last_z is taken before the frame that kills the shot, so it holds the place after 256
        // moving frames. 400 units in those 2 s is 200 a second, forward for missiles and backward
        // for enemy shots.
        EXPECT_NEAR((last_z - 2000) * c.direction, 400, 0.01) << "kind " << c.kind;
    }
}

TEST(game_rules, enemies_fire_at_their_intervals_from_their_places) {
    struct shooter_case {
        int32_t kind;
        double interval;  // 0: never fires
    };
    const shooter_case cases[] = {
        {game_enemy, 3.0}, {game_fighter, 0.8}, {game_boss, 0.2}, {game_crawler, 0}, {game_jumper, 0},
    };
    for (const shooter_case& c : cases) {
        game_state s = empty_track(10);
        game_object shooter = object_at(c.kind, 0.3, 3000);
        shooter.phase = 0;
        // A zero fire_timer starts each shooter at the beginning of its interval.
        shooter.fire_timer = 0;
        s.objects.push_back(shooter);
        std::vector<int> shots_at;
        // Seven seconds of frames is long enough for two shots even at the 3 s interval.
        for (int f = 0; f < 7 * 128; ++f) {
            size_t before = 0;
            for (const game_object& o : s.objects) before += o.alive && o.kind == game_enemy_shot;
            frame(s, at_lane(0.5), step_128);
            size_t after = 0;
            for (const game_object& o : s.objects) after += o.alive && o.kind == game_enemy_shot;
            if (after > before) shots_at.push_back(f);
        }
        if (c.interval == 0) {
            EXPECT_TRUE(shots_at.empty()) << "kind " << c.kind;
            continue;
        }
        ASSERT_GE(shots_at.size(), 2u) << "kind " << c.kind;
        // The timer grows by one step per frame (phase 0) and is reset when it fires.
        const double gap = (shots_at[1] - shots_at[0]) * step_128;
        EXPECT_GE(gap, c.interval) << "kind " << c.kind;
        // The gap may run up to two steps past the interval, because a shot appears only in the
        // first frame whose timer has passed it.
        EXPECT_LE(gap, c.interval + 2 * step_128) << "kind " << c.kind;
    }
}

TEST(game_rules, no_drain_in_the_first_5_s_but_the_hazard_still_jolts) {
    struct grace_case {
        double t;
        bool drains;
    };
    for (const grace_case& c : {grace_case{0.5, false}, grace_case{4.99, false}, grace_case{5.01, true}}) {
        game_state s = empty_track(c.t);
        // At track speed times t the obstacle stands where the helicopter is at game time t, in
        // the same lane 0.5.
        s.objects.push_back(object_at(game_obstacle, 0.5, game_track_speed * c.t));
        game_frame_input in = at_lane(0.5);
        in.z = clock_stopped;
        double jolts = 0;
        for (int f = 0; f < 64; ++f) {
            // bank is zeroed before every frame, so a non-zero bank afterwards marks a jolt in
            // that frame.
            s.bank = 0;
            frame(s, in, step_128);
            EXPECT_EQ(s.hazards_near, 1);
            jolts += s.bank != 0;
        }
        EXPECT_DOUBLE_EQ(s.game_time, c.t) << "the clock was to stand still";
        EXPECT_GT(jolts, 32) << "t = " << c.t;
        // 64 frames of 1/128 s is 0.5 s of drain at game_drain_rate. The drain counts real time
        // even though the game clock is stopped.
        if (c.drains) EXPECT_NEAR(s.energy, 1 - game_drain_rate * 0.5, 1e-9) << "t = " << c.t;
        else EXPECT_EQ(s.energy, 1.0) << "t = " << c.t;
    }
}

TEST(game_rules, standing_next_to_a_hazard_loses_the_run_in_4_95_s_with_the_score_reset) {
    game_state s = empty_track(20);
    s.score = 57;
    s.run = 3;
    s.objects.push_back(object_at(game_obstacle, 0.5, game_track_speed * 20));
    game_frame_input in = at_lane(0.5);
    in.z = clock_stopped;
    int frames = 0;
    game_sounds sounds;
    while (s.run == 3 && frames < 2000) {
        sounds = frame(s, in, step_128);
        ++frames;
    }
    // 0.2 per second from 1 to below 0.01: 4.95 s, to the next whole frame.
    EXPECT_GE(frames * step_128, 4.95);
    EXPECT_LE(frames * step_128, 4.95 + step_128);
    // Losing increments run, zeroes the score and the clock, refills energy to 1 and lays out the
    // level again.
    EXPECT_EQ(s.run, 4);
    EXPECT_EQ(s.score, 0);
    EXPECT_EQ(s.game_time, 0);
    EXPECT_EQ(s.energy, 1);
    EXPECT_EQ(s.objects.size(), 339u) << "the level is laid out again";
    ASSERT_FALSE(sounds.empty());
    // The last sound entry asks for the music to restart.
    EXPECT_TRUE(sounds.back().restart_music);
}

TEST(game_rules, missiles_in_reach_damage_by_kind_and_the_boss_regains_part) {
    struct damage_case {
        int32_t kind;
        double per_missile;  // health lost per missile in reach, in steps
    };
    const damage_case cases[] = {
        {game_enemy, 5},     {game_crawler, 5},   {game_fighter, 5},           {game_enemy_shot, 5},
        {game_boss, 3},      {game_jumper, 0},    {game_obstacle, 0},          {game_energy_pickup, 0},
        {game_title, 0},     {game_sign_ready, 0}, {game_rapid_fire_pickup, 0},
    };
    for (const damage_case& c : cases) {
        for (int missiles : {1, 2}) {
            game_state s = empty_track(10);
            // Far ahead of the helicopter, so nothing is collected or drains anything.
            const double z = 3000;
            game_object target = object_at(c.kind, 0.5, z);
            target.health = c.kind == game_enemy_shot ? game_shot_health : 1;
            target.phase = 0;
            s.objects.push_back(target);
            for (int m = 0; m < missiles; ++m) {
                // After this frame's move the missile stands right at the target.
                game_object missile = object_at(game_missile, 0.5, z - game_shot_speed * step_128 + m);
                s.objects.push_back(missile);
            }
            const double before = s.objects[0].health;
            const game_sounds sounds = frame(s, at_lane(0.5), step_128);
            // Damage scales with the step. Each missile in reach takes per_missile health per
            // second, so one missile on an enemy at 1/128 s removes 5/128, about 0.039, and two
            // remove twice that; the boss loses 3/128 per missile.
            EXPECT_NEAR(before - s.objects[0].health, c.per_missile * missiles * step_128, 1e-9)
                << "kind " << c.kind << ", " << missiles << " missiles";
            EXPECT_EQ(s.objects[0].flash > 0, c.per_missile > 0) << "kind " << c.kind;
            // A hit sets flash and plays sample 2 once per missile. Kinds that take no damage get
            // neither.
            EXPECT_EQ(count_sample(sounds, 2), c.per_missile > 0 ? missiles : 0) << "kind " << c.kind;
        }
    }
}

TEST(game_rules, a_kill_is_worth_the_same_points_at_any_frame_rate) {
    for (double step : {1.0 / 30, 1.0 / 60, 1.0 / 144, 0.2}) {
        for (int32_t kind : {game_enemy, game_crawler, game_boss}) {
            game_state s = empty_track(10);
            game_object target = object_at(kind, 0.5, 3000);
            // Health this close to zero is removed in one frame at every step tried, since even
            // 1/144 s of two missiles takes far more.
            target.health = 0.0001 + 1e-9;
            s.objects.push_back(target);
            s.objects.push_back(object_at(game_missile, 0.5, 3000 - game_shot_speed * step));
            s.objects.push_back(object_at(game_missile, 0.5, 3001 - game_shot_speed * step));
            frame(s, at_lane(0.5), step);
            EXPECT_FALSE(s.objects[0].alive) << "kind " << kind << ", step " << step;
            // Counted once, although two missiles were in reach.
            EXPECT_EQ(s.score, kind + 1.0) << "kind " << kind << ", step " << step;
        }
    }
}

TEST(game_rules, at_203_s_the_score_gains_1000_and_the_track_starts_again) {
    // Game time 202.99 is one frame short of the 203 s wrap.
    game_state s = empty_track(202.99);
    s.score = 421;
    s.energy = 0.5;
    game_frame_input in = at_lane(0.5);
    frame(s, in, step_128);
    EXPECT_DOUBLE_EQ(s.game_time, 202.99 + step_128 * game_clock_rate) << "not yet";
    const game_sounds sounds = frame(s, in, step_128);
    // The second frame crosses 203 s: the clock returns to 0, 1000 is added to the score, energy
    // refills from 0.5 and the 339 objects are laid out again.
    EXPECT_EQ(s.game_time, 0);
    EXPECT_EQ(s.score, 1421);
    EXPECT_EQ(s.energy, 1);
    EXPECT_EQ(s.objects.size(), 339u);
    ASSERT_FALSE(sounds.empty());
    EXPECT_TRUE(sounds.back().restart_music);
    // The next frame is the start of the track again.
    frame(s, in, step_128);
    // One frame after the wrap, track_z equals one step of travel, so the track restarted from 0.
    EXPECT_NEAR(s.track_z, game_track_speed * step_128 * game_clock_rate, 1e-9);
}

TEST(game_rules, the_right_button_refills_each_frame_so_99_shows_next_to_a_hazard) {
    for (double step : {1.0 / 30, 1.0 / 60, 1.0 / 144}) {
        game_state s = empty_track(30);
        s.objects.push_back(object_at(game_obstacle, 0.5, game_track_speed * 30));
        game_frame_input in = at_lane(0.5);
        in.z = clock_stopped;
        in.right_button = true;
        for (int f = 0; f < 300; ++f) {
            frame(s, in, step);
            // With the right button held next to the hazard, the display stays at 99 on every
            // frame at each of the three frame rates.
            ASSERT_EQ(game_life_percent(s.energy), 99) << "step " << step << ", frame " << f;
        }
        // Without it the energy runs down.
        in.right_button = false;
        // One second without refill must take the display to 80 or below; at 0.2 a second, energy
        // near 0.99 falls to about 0.79.
        for (int f = 0; f < int(1 / step); ++f) frame(s, in, step);
        EXPECT_LE(game_life_percent(s.energy), 80) << "step " << step;
    }
}

TEST(game_rules, pickups_are_collected_within_reach) {
    game_state s = empty_track(30);
    s.energy = 0.3;
    const double z = game_track_speed * 30;
    s.objects.push_back(object_at(game_energy_pickup, 0.5, z + 5));
    s.objects.push_back(object_at(game_rapid_fire_pickup, 0.5, z - 5));
    // Pickups 5 units ahead and 5 behind are collected, while the one 30 ahead is out of reach.
    s.objects.push_back(object_at(game_rapid_fire_pickup, 0.5, z + 30));
    game_frame_input in = at_lane(0.5);
    in.z = clock_stopped;
    frame(s, in, step_128);
    EXPECT_EQ(s.energy, 1 - game_drain_rate * step_128) << "refilled, then the rapid-fire pickup drained";
    EXPECT_FALSE(s.objects[0].alive);
    EXPECT_FALSE(s.objects[1].alive);
    EXPECT_TRUE(s.objects[2].alive);
    // Collecting the rapid-fire pickup sets the full rapid-fire time.
    EXPECT_EQ(s.rapid_fire_time, game_rapid_fire_seconds);
}

TEST(game_rules, the_music_cue_plays_once_a_run_after_166_s) {
    game_state s = empty_track(165.99);
    int cues = 0;
    // Twenty frames from 165.99 cross 166 s; sample 4 must play in exactly one of them.
    for (int f = 0; f < 20; ++f) cues += count_sample(frame(s, at_lane(0.5), step_128), 4);
    EXPECT_EQ(cues, 1);
    EXPECT_TRUE(s.music_cue_played);
    game_sounds sounds;
    // game_reset clears the flag, so the next run can play the cue again.
    game_reset(s, sounds);
    EXPECT_FALSE(s.music_cue_played);
}

TEST(game_rules, the_camera_pulls_back_30_units_from_170_s_and_returns) {
    struct pull_case {
        double t, pull;
    };
    // The pull is 0 up to 170 s, reaches 30 by 173.34, holds to 180, and is back to 0 by 183.34.
    const pull_case cases[] = {{100, 0}, {170, 0}, {173.34, 30}, {176, 30}, {180, 30}, {183.34, 0}, {200, 0}};
    for (const pull_case& c : cases) EXPECT_NEAR(game_camera_pull(c.t), c.pull, 1e-6) << "t = " << c.t;
    EXPECT_GT(game_camera_pull(171.5), 0);
    EXPECT_LT(game_camera_pull(171.5), 30);
    EXPECT_GT(game_camera_pull(181.5), 0);
    EXPECT_LT(game_camera_pull(181.5), 30);
}

TEST(game_rules, lanes_map_onto_the_half_pipe) {
    struct lane_case {
        double lane, x, y;
    };
    // The lanes lie on a half circle of radius 20: lane 0 is at x 20, lane 0.5 at the bottom, y
    // -20, and lane 1 at x -20. Lanes outside [0, 1] land on the nearer edge.
    const lane_case cases[] = {{0, 20, 0}, {0.5, 0, -20}, {1, -20, 0}, {-0.5, 20, 0}, {1.5, -20, 0}};
    for (const lane_case& c : cases) {
        // The z argument passes through unchanged.
        const vec3 p = game_track_position(c.lane, 0, 7);
        EXPECT_NEAR(p.x, c.x, 1e-4) << "lane " << c.lane;
        EXPECT_NEAR(p.y, c.y, 1e-4) << "lane " << c.lane;
        EXPECT_EQ(p.z, 7);
    }
}

TEST(game_rules, the_level_holds_its_objects) {
    // The seed is set first so the build is repeatable.
    random15_seed(4234234u);
    std::vector<game_object> level;
    game_level_build(level);
    // These 339 objects are the same count laid out again after a loss or at the 203 s wrap.
    ASSERT_EQ(level.size(), 339u);
    std::map<int32_t, int> counts;
    for (const game_object& o : level) {
        ++counts[o.kind];
        EXPECT_TRUE(o.alive);
        EXPECT_EQ(o.health, 1);
        EXPECT_GE(o.place.x, 0);
        EXPECT_LE(o.place.x, 1);
        EXPECT_GE(o.fire_timer, 0);
        EXPECT_LE(o.fire_timer, 8);
    }
    const std::map<int32_t, int> expected = {
        {game_enemy, 168}, {game_crawler, 85}, {game_jumper, 49}, {game_obstacle, 18},
        {game_energy_pickup, 4}, {game_rapid_fire_pickup, 8}, {game_sign_ready, 1}, {game_sign_stage2, 1},
        {game_sign_stage3, 1}, {game_sign_stage4, 1}, {game_boss, 1}, {game_sign_accomplished, 1},
        {game_title, 1},
    };
    EXPECT_EQ(counts, expected);
    // The first wave keeps to the middle of the track.
    for (const game_object& o : level)
        if (o.kind == game_enemy && o.place.z >= 220 && o.place.z <= 940 && std::fmod(o.place.z - 220, 30) == 0) {
            EXPECT_GE(o.place.x, 0.3);
            EXPECT_LE(o.place.x, 0.5);
        }
}

TEST(game_rules, signs_fade_and_the_title_rises) {
    EXPECT_EQ(game_sign_at(game_sign_ready, 0, 3).fade, 0);
    // The ready sign is invisible at t 3 and at 0.7 by t 5. The accomplished sign switches from 0
    // to 1 between t 199 and 201.
    EXPECT_NEAR(game_sign_at(game_sign_ready, 0, 5).fade, 0.7, 1e-9);
    EXPECT_EQ(game_sign_at(game_sign_accomplished, 0, 199).fade, 0);
    EXPECT_EQ(game_sign_at(game_sign_accomplished, 0, 201).fade, 1);
    EXPECT_NEAR(game_sign_at(game_title, 0, 0).y, -27.8, 1e-9);
    EXPECT_NEAR(game_sign_at(game_title, 1, 0).y, -40, 1e-9);
    // The title starts at y -27.8 for 0 and -40 for 1, and rises 16 units a second.
    EXPECT_NEAR(game_sign_at(game_title, 0, 2).y - game_sign_at(game_title, 0, 1).y, 16, 1e-9);
    EXPECT_EQ(game_life_percent(1.0), 100);
    // The percent is clamped to 0 and 100, and 0.995 shows 99, not 100.
    EXPECT_EQ(game_life_percent(0.995), 99);
    EXPECT_EQ(game_life_percent(-0.2), 0);
    EXPECT_EQ(game_life_percent(1.7), 100);
}

}  // namespace
