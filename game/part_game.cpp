#include "game/part_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/display_list_names.h"
#include "base/helicopter_layout.h"
#include "base/process_end.h"
#include "base/random15.h"
#include "base/show_config.h"
#include "base/vec_math.h"
#include "game/game_input.h"
#include "platform/gl_api.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "render/compositor.h"
#include "render/render_context.h"
#include "render/render_target.h"
#include "render/shader_effects.h"
#include "render/text_billboard.h"
#include "sequence/clock.h"
#include "sequence/scene_kit.h"
#include "sequence/sequence_scene.h"

namespace {

const char* const effect_files[4] = {"music//1.mp3", "music//2.mp3", "music//3.mp3", "music//4.mp3"};

// The far plane, and how far ahead the track and the objects are drawn: the effects fade the
// track into the dark by 600 units and the objects by 450 (nearer, as they are many and small);
// shots, a unit or two across, are drawn within 300.
constexpr double view_far = 1050;
constexpr double track_ahead = 600;
constexpr double objects_ahead = 450;
constexpr double shots_ahead = 300;
// Objects this far behind the camera can still reach into the picture.
constexpr double view_behind = 20;
// One plate segment of the track is this long (the generated mesh's length), the cog rings
// stand this far apart.
constexpr double track_segment_length = 60;
constexpr double gear_spacing = 180;
// The generated helicopter is cut from its fin's trailing edge towards its nose; the objects
// stand up to 12 above their place and are cut from the top.
constexpr double heli_tail_x = helicopter_layout::fin_x;
constexpr double heli_length = helicopter_layout::fin_x - helicopter_layout::nose_x;
constexpr double object_top_y = 12;
// The helicopter is drawn 1.4 times its modelled size, about the 10-unit reach of the hazards
// around its place.
constexpr double heli_scale = 1.4;
// The tail rotor's hub, about which it turns (the generated helicopter's frame).
constexpr float tail_hub[3] = {float(helicopter_layout::tail_hub_x), float(helicopter_layout::tail_hub_y),
                               float(helicopter_layout::tail_hub_z)};

double clamp(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

// Degrees about z that stand an object upright on the half-pipe at `lane`: its +y towards the
// track's axis.
double surface_roll(double lane) { return 90.0 - 180.0 * clamp(lane, 0, 1); }

struct kind_look {
    float r, g, b;
};
// The paint of each kind (signs and kinds without a mesh are never drawn with it).
kind_look look_of(int32_t kind) {
    switch (kind) {
    case game_enemy: return {0.85f, 0.3f, 0.12f};
    case game_crawler: return {0.3f, 0.6f, 0.2f};
    case game_missile: return {1.0f, 0.85f, 0.45f};
    case game_jumper: return {0.75f, 0.25f, 0.7f};
    case game_boss: return {0.5f, 0.3f, 0.75f};
    case game_enemy_shot: return {1.0f, 0.3f, 0.2f};
    case game_fighter: return {0.25f, 0.4f, 0.9f};
    case game_obstacle: return {0.5f, 0.52f, 0.55f};
    case game_energy_pickup: return {0.35f, 1.0f, 0.45f};
    case game_rapid_fire_pickup: return {1.0f, 0.85f, 0.2f};
    default: return {0.7f, 0.7f, 0.7f};
    }
}

}  // namespace

const char* game_sign_text(int32_t kind) {
    switch (kind) {
    case game_sign_ready: return "Get Ready";
    case game_sign_stage2: return "  Stage 2";
    case game_sign_stage3: return "  Stage 3";
    case game_sign_stage4: return "  Stage 4";
    case game_sign_accomplished: return "Mission Accomplished!";
    default: return "";
    }
}

game_sign_place game_sign_at(int32_t kind, int line, double t) {
    game_sign_place p;
    switch (kind) {
    case game_sign_ready:
        p.x = -120;
        p.fade = clamp((t - 3) * 0.35, 0, 1);
        break;
    case game_sign_stage2:
    case game_sign_stage3:
    case game_sign_stage4:
        p.x = -122;
        break;
    case game_sign_accomplished:
        p.x = -92;
        p.y = 9.8;
        p.fade = clamp(t - 199.5, 0, 1);
        break;
    case game_title:
        // The title rises out of the track as the run begins.
        p.x = line == 0 ? -132.6 : -95;
        p.y = 20 * clamp(0.8 * t, 0, 10) - 20 - (line == 0 ? 7.8 : 20);
        break;
    default:
        p.fade = 0;
        break;
    }
    return p;
}

int game_life_percent(double energy) {
    const double percent = std::trunc(energy * 100);
    if (!(percent > 0)) return 0;
    return int(std::min(percent, 100.0));
}

int game_kind_mesh(int32_t kind) {
    switch (kind) {
    case game_enemy: return 0;
    case game_crawler: return 1;
    case game_missile: return 2;
    case game_jumper: return 3;
    case game_boss: return 4;
    case game_enemy_shot: return 5;
    case game_fighter: return 6;
    case game_obstacle: return 7;
    case game_energy_pickup: return 8;
    case game_rapid_fire_pickup: return 9;
    default: return -1;
    }
}

part_game::part_game() = default;

std::vector<scene_asset> part_game::assets() {
    std::vector<scene_asset> list = {
        texture("textures/bg08.jpg", image_base + 90),
        alpha_texture("textures/blob41b.jpg", "textures/blob41b.jpg", image_base + 20),
        texture("textures/cloudt2.jpg", image_base + 30),
        mesh_file(helicopter_mesh, "meshes/helicopter.obj", 1),
        mesh_file(gear_mesh, "meshes/gear.obj", 919),
        mesh_file(track_mesh, "meshes/gears2.obj", 929),
    };
    const char* const sprite_files[object_mesh_count] = {
        "meshes/sprite1.obj", "meshes/sprite2.obj", "meshes/sprite3.obj",  "meshes/sprite5.obj",
        "meshes/sprite6.obj", "meshes/sprite7.obj", "meshes/sprite8.obj",  "meshes/sprite9.obj",
        "meshes/sprite10.obj", "meshes/sprite11.obj"};
    for (int i = 0; i < object_mesh_count; ++i)
        list.push_back(mesh_file(object_meshes[i], sprite_files[i], 1900 + i));
    const std::vector<scene_asset> rest = {
        model_effect("cgeffects/vertex_boatg.cpp", "cgeffects/fragment_projection_anisotropic2hg.cpp",
                     "meshes/box.3ds", box_model, model_texture, fx_model),
        effect("cgeffects/vertex_boat.cpp", "cgeffects/fragment_projection_anisotropic2box.cpp", fx_sign),
        effect("cgeffects/vertex_boatg.cpp", "cgeffects/fragment_projection_anisotropic2hg2.cpp", fx_track),
        effect("cgeffects/vertex_boatg.cpp", "cgeffects/fragment_projection_anisotropic2hg2sprite.cpp",
               fx_sprite),
        fragment_effect("cgeffects/fragment_blur256.cpp", fx_blur),
        fragment_effect("cgeffects/fragment_blur256FOV.cpp", fx_blur_fov),
        fragment_effect("cgeffects/fragment_Blur_circular.cpp", fx_circle),
        fragment_effect("cgeffects/fragment_bend3.cpp", fx_bend),
        fragment_effect("cgeffects/fragment_wireframe.cpp", fx_wire),
        fragment_effect("cgeffects/fragment_reduce.cpp", fx_reduce),
        fragment_effect("cgeffects/fragment_glow.cpp", fx_glow),
        recorded_path_file(tremor_path, "meshes/try1.sav"),
        checked_file(asset_kind::sound, music_file),
    };
    list.insert(list.end(), rest.begin(), rest.end());
    for (const char* file : effect_files) list.push_back(checked_file(asset_kind::sound, file));
    return list;
}

void part_game::load_scene(render_context& ctx) {
    attach_scene_target_textures(ctx, g_screen.render_width, g_screen.render_height, picture_slot,
                                 second_output_slot, glow_slot, blur_slot);
    scene_assets_load(ctx, assets());
    if (g_process_end.requested) return;
    // A capture has no real time to play sound in, and --mute asks for none.
    sound_on = g_config.soundtrack && g_clock.fixed_fps == 0;
    if (sound_on) sounds_load();
    if (g_process_end.requested) return;
    // The first layout does not depend on what start-up drew before.
    random15_seed(4234234u);
    game_sounds sounds;
    game_reset(state, sounds);
    sounds_play(sounds);
}

void part_game::sounds_load() {
    if (!sound_init(music_mixing_rate, music_channel_count, music_init_flags)) {
        if (process_end_request(exit_code_failure))
            show_message_box("Talvera", sound_device_message(sound_init_problem()).c_str(),
                             message_icon::information);
        return;
    }
    const char* files[5] = {music_file, effect_files[0], effect_files[1], effect_files[2], effect_files[3]};
    for (int i = 0; i < 5; ++i) {
        std::string problem;
        samples[i] = sound_file_load(files[i], problem);
        if (!samples[i]) {
            if (process_end_request(exit_code_failure)) {
                std::fprintf(stderr, "%s: %s\n", files[i], problem.c_str());
                show_message_box("Talvera", sound_file_message(files[i], problem).c_str(),
                                 message_icon::information);
            }
            return;
        }
        sound_sample_set_mode(samples[i], i == 0 ? sound_loop_normal : sound_loop_off);
    }
    // The first sound played lands on channel 0, which a reset moves back to its start.
    sound_play(sound_free_channel, samples[0]);
    sound_set_volume(sound_all_channels, game_sound_volume);
}

void part_game::sounds_play(const game_sounds& sounds) {
    if (!sound_on) return;
    for (const game_sound& s : sounds) {
        if (s.restart_music) {
            sound_set_position(0, 0);
            continue;
        }
        if (s.sample < 1 || s.sample > 4) continue;
        sound_play(sound_free_channel, samples[s.sample]);
        sound_set_volume(sound_all_channels, game_sound_volume);
    }
}

void part_game::run_frame(double* frame_dt, render_context& ctx, frame_state* shared) {
    shared->cam_pos[2] = 0;
    frame_gl_state_push();
    ctx.current_frame_state = shared;
    frame_copy = *shared;

    const game_frame_input input =
        game_frame_input_from(frame_copy, *shared, g_screen.window_width, g_screen.window_height);

    game_sounds sounds;
    const game_camera cam = game_frame_begin(state, input, frame_dt);
    ctx.z_near = 1.0;
    ctx.z_far = view_far;
    camera_set(ctx, cam.eye[0], cam.eye[1], cam.eye[2], cam.target[0], cam.target[1], cam.target[2],
               cam.up[0], cam.up[1], cam.up[2]);

    // A light hand-held shake from the recorded path, and the final pass's bend with it.
    double right_v = 0, up_v = 0;
    tremor_point shake;
    if (tremor_sample(tremor_path, 35.0 * (state.game_time + 1000.0), shake)) {
        vec3 dn = ctx.camera.target - ctx.camera.eye;
        vec_normalize(dn);
        const vec3 right = dn * ctx.camera.up;
        const float amp = 0.004f;
        ctx.camera.target = ctx.camera.target + right * (shake.p.x * amp) + ctx.camera.up * (shake.p.y * amp);
        right_v = shake.p.x * 0.005 * 0.01 * 2.0;
        up_v = shake.p.y * 0.005 * 0.01 * 2.0;
    }
    camera_rig_set(ctx.light, 12, 70, state.track_z - 60, 0, -20, state.track_z + 80, 0, 1, 0);

    game_step_update(state, input, sounds);
    if (!scene_drawing_skipped) {
        // The drawing reseeds the generator for its layouts; the rules continue from where
        // they left it, so a frame plays the same whether it is drawn or not.
        const uint32_t generator = random15_state();
        frame_draw(ctx, right_v, up_v);
        random15_seed(generator);
    }
    game_step_finish(state, sounds);
    sounds_play(sounds);

    ++frame_number;
    if (trace) {
        std::fputs(game_trace_line(frame_number, state).c_str(), trace);
        std::fflush(trace);
    }
    frame_gl_state_pop();
}

void part_game::frame_draw(render_context& ctx, double right_v, double up_v) {
    const int w = g_screen.render_width, h = g_screen.render_height;
    const double t = state.game_time;
    const vec3 eye = ctx.camera.eye;
    picture_begin(ctx);
    scene_pass_begin(ctx, 55 + ctx.fov_offset, 0, 0, 0, 0);

    // Stars over the open half of the tube, the glow of a distant light ahead and two clouds.
    const star_dome dome = game_star_dome(eye);
    object_record sky = stars(dome);
    sky.depth_test = gl_switch::off;
    submit(ctx, sky);
    for (const sprite_record& s : game_sky_sprites(eye, t)) submit(ctx, s);

    // The helicopter's three parts (tail rotor, main rotor, body), one display list each.
    if (helicopter_mesh.groups.size() >= 3) {
        // Names of their own: a block from glGenLists could be names a mesh compiles into later.
        const int32_t heli_lists = int32_t(game_helicopter_list_names);
        if (heli_lists_context != gl_context_serial()) {
            for (int part = 0; part < 3; ++part) face_group_list_compile(helicopter_mesh, size_t(part), heli_lists + part);
            heli_lists_context = gl_context_serial();
        }
        for (int part = 0; part < 3; ++part) submit(ctx, game_helicopter_record(state, part, heli_lists));
    }

    // The half-pipe's plates from just behind the camera to the far end, and the cog rings
    // that turn around it.
    const double near_z = eye.z - view_behind, far_z = eye.z + track_ahead;
    submit(ctx, game_track_use(t));
    for (double z = std::floor(near_z / track_segment_length) * track_segment_length; z < far_z;
         z += track_segment_length)
        submit(ctx, game_plate_record(z, track_mesh));
    bool first_ring = true;
    for (double k = std::floor(near_z / gear_spacing); k * gear_spacing < far_z; k += 1) {
        submit(ctx, game_ring_record(t, k, first_ring, gear_mesh));
        first_ring = false;
    }
    submit(ctx, culling_set(culling::off));

    // Every live object with a mesh in view; an object's cut is set when it differs from the one
    // before.
    submit(ctx, game_objects_use());
    double planecut_set = -1;
    for (const game_object& o : state.objects)
        if (game_object_drawn(o, eye.z)) submit(ctx, game_object_record(o, planecut_set, object_meshes));
    submit(ctx, culling_set(culling::off));

    set_param_float(ctx, fx_sign + 1, "ttime", 3.0);
    for (const game_object& o : state.objects)
        for (const text_record& sign : game_sign_texts(o, t, eye.z)) submit(ctx, sign);
    disable_programs(ctx);

    // "Score" and "Life" with their numbers at the top of the picture, in the outline font. The
    // display has a view of its own, 65 degrees high: under the game's 55 the labels would stand
    // above the top of the picture.
    overlay_pass_begin(ctx, 65 + ctx.fov_offset, 1, 100, 12);
    for (const text_record& text : game_score_texts(state)) submit(ctx, text);
    overlay_pass_end();

    compositor_chain(ctx, compositor, w, h, right_v, up_v, 0.2);
    picture_end();
}

star_dome game_star_dome(const vec3& eye) {
    star_dome dome;
    dome.seed = 4234234u;
    dome.count = 1600;
    dome.centre = vec3_make(eye.x, eye.y - 60, eye.z);
    dome.radius = 900;
    return dome;
}

std::vector<sprite_record> game_sky_sprites(const vec3& eye, double t) {
    const vec3 far_ahead = vec3_make(eye.x + 60, eye.y + 130, eye.z + 820);
    std::vector<sprite_record> out = {sky_sprite(part_game::image_base + 20, far_ahead, 0, 240, 0.4f, 0.25f, 0.33f)};
    cloud_layer clouds;
    clouds.texture = part_game::image_base + 30;
    clouds.base = vec3_make(eye.x - 40, eye.y + 160, eye.z + 700);
    clouds.phase = 0.8 * t;
    clouds.over_scene = true;
    for (const sprite_record& s : cloud_sprites(clouds)) out.push_back(s);
    return out;
}

object_record game_helicopter_record(const game_state& state, int part, int32_t lists) {
    constexpr int p = part_game::fx_sprite;
    const double t = state.game_time;
    object_record r;
    r.name = "helicopter";
    r.effect = p;
    if (part == 0) {
        // Cut away from the tail as its energy drops; primed once for the three parts.
        r.primed = true;
        r.priming = game_priming;
        r.cull = culling::off;
        r.depth_test = gl_switch::on;
        r.params.value(p + 1, "planecut", 0.5 - 0.5 * clamp(state.heli_energy, 0, 1))
            .cell(p + 1, 12, "cutaxis", float(-1.0 / heli_length), 0, 0)
            .value(p + 1, "cutfrom", heli_tail_x / heli_length);
    }
    const double rise = t > 193 ? (t - 193) * (t - 193) : 0;
    const vec3& q = state.heli_pos;
    object_part& o = r.part();
    o.colour_set(0.62f, 0.66f, 0.7f);
    transform_list& m = o.transform;
    // Rolled with the bank, rising from the track after 193 s.
    m.translate(q.x, float(q.y + rise), q.z);
    m.rotate(float(surface_roll(state.lane) - 25 * state.bank_smooth), 0, 0, 1);
    // It hovers a little over the plates, bobbing.
    m.translate(0, float(2 + 0.3 * std::sin(3 * t)), 0);
    m.rotate(90, 0, 1, 0);
    m.scale(float(heli_scale), float(heli_scale), float(heli_scale));
    if (part == 1) m.rotate(float(std::fmod(t * 4000, 360.0)), 0, 1, 0);
    if (part == 0) m.turn_about(tail_hub[0], tail_hub[1], tail_hub[2], float(std::fmod(t * 7000, 360.0)), 0, 0, 1);
    o.shape.kind = shape_kind::list;
    o.shape.list = lists + part;
    return r;
}

object_record game_track_use(double t) {
    constexpr int p = part_game::fx_track;
    // Plates and rings are closed solids: their inward faces are never seen. The openings of
    // the plates pulse.
    object_record r = effect_use(p, game_priming, culling::back);
    r.depth_test = gl_switch::on;
    r.params.value(p + 1, "holes", 0.4 + 0.25 * std::sin(2.1 * t));
    return r;
}

object_record game_plate_record(double z, mesh& plate) {
    object_record r;
    r.name = "track plate";
    r.effect = part_game::fx_track;
    r.part().transform.translate(0, 0, float(z));
    r.part().colour_set(0.34f, 0.37f, 0.43f);
    r.part().shape = mesh_shape(plate);
    return r;
}

object_record game_ring_record(double t, double k, bool first, mesh& ring) {
    constexpr int p = part_game::fx_track;
    object_record r;
    r.name = "cog ring";
    r.effect = p;
    // The rings' openings only glimmer.
    if (first) r.params.value(p + 1, "holes", 0.08);
    object_part& o = r.part();
    o.colour_set(0.36f, 0.3f, 0.22f);
    o.transform.translate(0, 0, float(k * gear_spacing + gear_spacing / 4));
    o.transform.rotate(float(std::fmod(20 * t + 13 * k, 360.0) * (std::fmod(k, 2.0) == 0 ? 1 : -1)), 0, 0, 1);
    o.shape = mesh_shape(ring);
    return r;
}

object_record game_objects_use() {
    constexpr int p = part_game::fx_sprite;
    // Cut away from the top as its health drops.
    object_record r = effect_use(p, game_priming, culling::back);
    r.params.cell(p + 1, 12, "cutaxis", 0, float(-1.0 / object_top_y), 0).value(p + 1, "cutfrom", 1.0);
    return r;
}

bool game_object_drawn(const game_object& o, double eye_z) {
    const double near_z = eye_z - view_behind, far_z = eye_z + objects_ahead;
    if (!o.alive || game_kind_mesh(o.kind) < 0 || o.place.z < near_z || o.place.z > far_z) return false;
    const bool shot = o.kind == game_missile || o.kind == game_enemy_shot;
    return !(shot && o.place.z > eye_z + shots_ahead);
}

object_record game_object_record(const game_object& o, double& planecut_set, mesh meshes[]) {
    constexpr int p = part_game::fx_sprite;
    object_record r;
    r.name = "game object";
    r.effect = p;
    const double planecut = 0.7 - 0.7 * clamp(o.health, 0, 1);
    if (planecut != planecut_set) {
        r.params.value(p + 1, "planecut", planecut);
        planecut_set = planecut;
        // A whole object is a closed solid; one cut open shows its inside.
        r.cull = planecut > 0 ? culling::off : culling::on;
    }
    // Standing on the half-pipe, lit up by a hit.
    const kind_look look = look_of(o.kind);
    const float f = float(0.8 * o.flash);
    object_part& m = r.part();
    m.colour_set(std::min(look.r + f, 1.0f), std::min(look.g + f, 1.0f), std::min(look.b + f, 1.0f));
    const vec3 q = game_object_position(o);
    m.transform.translate(q.x, q.y, q.z);
    // The boss hovers upright over the rim; everything else stands on the surface.
    if (o.kind != game_boss) m.transform.rotate(float(surface_roll(o.place.x)), 0, 0, 1);
    m.shape = mesh_shape(meshes[game_kind_mesh(o.kind)]);
    return r;
}

std::vector<text_record> game_sign_texts(const game_object& o, double t, double eye_z) {
    std::vector<text_record> out;
    const double near_z = eye_z - view_behind, far_z = eye_z + track_ahead;
    if (!o.alive || !game_kind_is_sign(o.kind) || o.place.z < near_z || o.place.z > far_z) return out;
    // The letters turn one after another as they come near.
    for (int line = 0; line < (o.kind == game_title ? 2 : 1); ++line) {
        const game_sign_place place = game_sign_at(o.kind, line, t);
        if (place.fade <= 0) continue;
        text_record sign;
        sign.spinning = true;
        sign.text = o.kind == game_title ? (line == 0 ? "Okrim" : "Rivevid oz izevora") : game_sign_text(o.kind);
        const float f = float(place.fade);
        sign.colour[0] = 0.9f * f, sign.colour[1] = 0.75f * f, sign.colour[2] = 0.5f * f;
        sign.model_slot = part_game::box_model;
        sign.texture = part_game::image_base + 90;
        sign.program = part_game::fx_sign;
        sign.time = t;
        sign.x = place.x, sign.y = place.y, sign.z = o.place.z;
        out.push_back(sign);
    }
    return out;
}

std::vector<text_record> game_score_texts(const game_state& state) {
    const double t = state.game_time;
    std::vector<text_record> out;
    // The display's frame stands 2.4 left and 0.91 up of the view's centre.
    auto label = [&](float x, float y, double pulse, const char* text) {
        const float k = float(1 + 0.1 * std::pow(std::max(0.0, pulse), 8));
        text_record r;
        r.place.translate(-2.4f, 0.91f, 0).translate(x, y, 0).scale(0.85f * k, 0.85f * k, 0.1f);
        r.colour[0] = r.colour[1] = r.colour[2] = 0.09f;
        r.text = text;
        out.push_back(r);
    };
    // The digits in their dark red over a black rim (the text drawn eight times around its place
    // first): the glow of the light ahead, the grey gears and the signs all pass behind them, and
    // dark red alone is lost on the glow.
    auto number = [&](float x, float y, int value) {
        auto at = [&](float dx, float dy, float r, float g, float b) {
            text_record text;
            text.place.translate(-2.4f, 0.91f, 0).translate(x + dx, y + dy, 0).scale(1, 0.85f, 0.1f);
            text.colour[0] = r, text.colour[1] = g, text.colour[2] = b;
            text.text = std::to_string(value);
            out.push_back(text);
        };
        const float rim = 0.045f;
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                if (i != 0 || j != 0) at(rim * float(i), rim * float(j), 0, 0, 0);
        at(0, 0, 0.2f, 0.1f, 0.1f);
    };
    label(0.43f, 5.18f, std::sin(3 * t + pi), "Score ");
    number(0.43f, 4.58f, int(state.score));
    label(4.43f, 5.18f, std::sin(3 * t), "Life ");
    number(4.43f, 4.58f, game_life_percent(state.energy));
    return out;
}
