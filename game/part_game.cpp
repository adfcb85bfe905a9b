#include "game/part_game.h"

#include "platform/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/helicopter_layout.h"
#include "base/process_end.h"
#include "base/random15.h"
#include "base/show_config.h"
#include "base/vec_math.h"
#include "game/game_input.h"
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
            show_message_box("Talvera", "Problem initializing FMod. \nProgram will now exit.",
                             message_icon::information);
        return;
    }
    const char* files[5] = {music_file, effect_files[0], effect_files[1], effect_files[2], effect_files[3]};
    for (int i = 0; i < 5; ++i) {
        samples[i] = sound_sample_load(-1, files[i], soundtrack_load_mode, 0, 0);
        if (!samples[i]) {
            std::fprintf(stderr, "talvera: %s is missing or not a decodable MP3\n", files[i]);
            if (process_end_request(exit_code_failure))
                show_message_box("Talvera", "Problem initializing FMod. \nNo sound file.",
                                 message_icon::information);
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
    glPushAttrib(GL_ALL_ATTRIB_BITS);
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
    glPopAttrib();
    glDisable(GL_BLEND);
    glFlush();
}

void part_game::frame_draw(render_context& ctx, double right_v, double up_v) {
    const int w = g_screen.render_width, h = g_screen.render_height;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The finished picture is added onto the window: clear it first.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bind_render_target(ctx, full_target, 2);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    projection_set(55 + ctx.fov_offset, ctx.z_near, ctx.z_far);
    glLoadIdentity();

    draw_background(ctx);
    glEnable(GL_DEPTH_TEST);
    draw_helicopter(ctx);
    draw_track(ctx);
    draw_objects(ctx);
    draw_signs(ctx);
    draw_score_and_life(ctx);

    compositor_chain(ctx, compositor, w, h, right_v, up_v, 0.2);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Every object block primes its effect with the box model and the background picture.
void part_game::prime(render_context& ctx, int program) {
    effect_prime(ctx, box_model, image_base + 90, image_base + 90, program);
    glDisable(GL_CULL_FACE);
}

// Stars over the open half of the tube, the glow of a distant light ahead and two clouds.
void part_game::draw_background(render_context& ctx) {
    disable_programs(ctx);
    reset_render_state();
    glPushMatrix();
    camera_look(ctx);
    glDisable(GL_DEPTH_TEST);
    const vec3 eye = ctx.camera.eye;
    star_dome dome;
    dome.seed = 4234234u;
    dome.count = 1600;
    dome.centre = vec3_make(eye.x, eye.y - 60, eye.z);
    dome.radius = 900;
    star_dome_draw(dome);
    glPopMatrix();

    const vec3 far_ahead = vec3_make(eye.x + 60, eye.y + 130, eye.z + 820);
    submit(ctx, sky_sprite(image_base + 20, far_ahead, 0, 240, 0.4f, 0.25f, 0.33f));
    cloud_layer clouds;
    clouds.texture = image_base + 30;
    clouds.base = vec3_make(eye.x - 40, eye.y + 160, eye.z + 700);
    clouds.phase = 0.8 * state.game_time;
    clouds.over_scene = true;
    for (const sprite_record& s : cloud_sprites(clouds)) submit(ctx, s);
    reset_render_state();
}

// The helicopter's three parts (tail rotor, main rotor, body), cut away from the tail as its
// energy drops, rolled with the bank, rising from the track after 193 s.
void part_game::draw_helicopter(render_context& ctx) {
    if (helicopter_mesh.groups.size() < 3) return;
    if (!heli_lists) {
        // The three parts are drawn every frame: one display list each.
        heli_lists = glGenLists(3);
        for (uint32_t part = 0; part < 3; ++part) {
            glNewList(heli_lists + part, GL_COMPILE);
            draw_face_group(helicopter_mesh.groups[part]);
            glEndList();
        }
    }
    const double t = state.game_time;
    prime(ctx, fx_sprite);
    set_param_float(ctx, fx_sprite + 1, "planecut", 0.5 - 0.5 * clamp(state.heli_energy, 0, 1));
    get_param(ctx, fx_sprite + 1, 12, "cutaxis");
    set_param_vec3(ctx, fx_sprite + 1, 12, float(-1.0 / heli_length), 0, 0);
    set_param_float(ctx, fx_sprite + 1, "cutfrom", heli_tail_x / heli_length);
    const double rise = t > 193 ? (t - 193) * (t - 193) : 0;
    const vec3& p = state.heli_pos;
    glColor3f(0.62f, 0.66f, 0.7f);
    for (int part = 0; part < 3; ++part) {
        object_matrix_begin();
        glTranslatef(p.x, float(p.y + rise), p.z);
        glRotatef(float(surface_roll(state.lane) - 25 * state.bank_smooth), 0, 0, 1);
        // It hovers a little over the plates, bobbing.
        glTranslatef(0, float(2 + 0.3 * std::sin(3 * t)), 0);
        glRotatef(90, 0, 1, 0);
        glScalef(float(heli_scale), float(heli_scale), float(heli_scale));
        if (part == 1) glRotatef(float(std::fmod(t * 4000, 360.0)), 0, 1, 0);
        if (part == 0) {
            glTranslatef(tail_hub[0], tail_hub[1], tail_hub[2]);
            glRotatef(float(std::fmod(t * 7000, 360.0)), 0, 0, 1);
            glTranslatef(-tail_hub[0], -tail_hub[1], -tail_hub[2]);
        }
        object_matrix_hand_over(ctx, fx_sprite);
        glCallList(heli_lists + uint32_t(part));
        object_matrix_end();
    }
}

// The half-pipe's plates from just behind the camera to the far end, and the cog rings that
// turn around it.
void part_game::draw_track(render_context& ctx) {
    const double t = state.game_time;
    const double near_z = ctx.camera.eye.z - view_behind, far_z = ctx.camera.eye.z + track_ahead;
    prime(ctx, fx_track);
    // Plates and rings are closed solids: their inward faces are never seen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The openings of the plates pulse; the rings' openings only glimmer.
    set_param_float(ctx, fx_track + 1, "holes", 0.4 + 0.25 * std::sin(2.1 * t));
    glColor3f(0.34f, 0.37f, 0.43f);
    for (double z = std::floor(near_z / track_segment_length) * track_segment_length; z < far_z;
         z += track_segment_length) {
        object_matrix_begin();
        glTranslatef(0, 0, float(z));
        object_matrix_hand_over(ctx, fx_track);
        mesh_draw(track_mesh);
        object_matrix_end();
    }
    set_param_float(ctx, fx_track + 1, "holes", 0.08);
    glColor3f(0.36f, 0.3f, 0.22f);
    for (double k = std::floor(near_z / gear_spacing); k * gear_spacing < far_z; k += 1) {
        object_matrix_begin();
        glTranslatef(0, 0, float(k * gear_spacing + gear_spacing / 4));
        glRotatef(float(std::fmod(20 * t + 13 * k, 360.0) * (std::fmod(k, 2.0) == 0 ? 1 : -1)), 0, 0, 1);
        object_matrix_hand_over(ctx, fx_track);
        mesh_draw(gear_mesh);
        object_matrix_end();
    }
    glDisable(GL_CULL_FACE);
}

// Every live object with a mesh in view, standing on the half-pipe, cut away from the top as
// its health drops and lit up by a hit.
void part_game::draw_objects(render_context& ctx) {
    const double near_z = ctx.camera.eye.z - view_behind, far_z = ctx.camera.eye.z + objects_ahead;
    prime(ctx, fx_sprite);
    get_param(ctx, fx_sprite + 1, 12, "cutaxis");
    set_param_vec3(ctx, fx_sprite + 1, 12, 0, float(-1.0 / object_top_y), 0);
    set_param_float(ctx, fx_sprite + 1, "cutfrom", 1.0);
    double planecut_set = -1;
    glCullFace(GL_BACK);
    for (const game_object& o : state.objects) {
        const int m = game_kind_mesh(o.kind);
        if (!o.alive || m < 0 || o.place.z < near_z || o.place.z > far_z) continue;
        const bool shot = o.kind == game_missile || o.kind == game_enemy_shot;
        if (shot && o.place.z > ctx.camera.eye.z + shots_ahead) continue;
        const double planecut = 0.7 - 0.7 * clamp(o.health, 0, 1);
        if (planecut != planecut_set) {
            set_param_float(ctx, fx_sprite + 1, "planecut", planecut);
            planecut_set = planecut;
            // A whole object is a closed solid; one cut open shows its inside.
            if (planecut > 0) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
        }
        const kind_look look = look_of(o.kind);
        const float f = float(0.8 * o.flash);
        glColor3f(std::min(look.r + f, 1.0f), std::min(look.g + f, 1.0f), std::min(look.b + f, 1.0f));
        const vec3 p = game_object_position(o);
        object_matrix_begin();
        glTranslatef(p.x, p.y, p.z);
        // The boss hovers upright over the rim; everything else stands on the surface.
        if (o.kind != game_boss) glRotatef(float(surface_roll(o.place.x)), 0, 0, 1);
        object_matrix_hand_over(ctx, fx_sprite);
        mesh_draw(object_meshes[m]);
        object_matrix_end();
    }
    glDisable(GL_CULL_FACE);
}

// The signs' letters turn one after another as they come near.
void part_game::draw_signs(render_context& ctx) {
    const double t = state.game_time;
    const double near_z = ctx.camera.eye.z - view_behind, far_z = ctx.camera.eye.z + track_ahead;
    set_param_float(ctx, fx_sign + 1, "ttime", 3.0);
    for (const game_object& o : state.objects) {
        if (!o.alive || !game_kind_is_sign(o.kind) || o.place.z < near_z || o.place.z > far_z) continue;
        for (int line = 0; line < (o.kind == game_title ? 2 : 1); ++line) {
            const game_sign_place place = game_sign_at(o.kind, line, t);
            if (place.fade <= 0) continue;
            const char* text = o.kind == game_title ? (line == 0 ? "Okrim" : "Rivevid oz izevora")
                                                    : game_sign_text(o.kind);
            const float f = float(place.fade);
            glColor3f(0.9f * f, 0.75f * f, 0.5f * f);
            draw_spinning_text(box_model, image_base + 90, fx_sign, t, ctx, place.x, place.y, o.place.z,
                               "%s", text);
        }
    }
    disable_programs(ctx);
}

// "Score" and "Life" with their numbers at the top of the picture, in the outline font. The
// display has a view of its own, 65 degrees high: under the game's 55 the labels would stand
// above the top of the picture.
void part_game::draw_score_and_life(render_context& ctx) {
    const double t = state.game_time;
    const int w = g_screen.render_width, h = g_screen.render_height;
    disable_programs(ctx);
    reset_render_state();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(65 + ctx.fov_offset, h > 0 ? double(w) / h : 1.0, 1, 100);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 12, 0, 0, 0, 0, 1, 0);
    glTranslatef(-2.4f, 0.91f, 0);

    auto label = [&](float x, float y, double pulse, const char* text) {
        const float k = float(1 + 0.1 * std::pow(std::max(0.0, pulse), 8));
        glPushMatrix();
        glTranslatef(x, y, 0);
        glScalef(0.85f * k, 0.85f * k, 0.1f);
        glColor3f(0.09f, 0.09f, 0.09f);
        draw_outline_text(ctx, "%s", text);
        glPopMatrix();
    };
    auto number = [&](float x, float y, int value) {
        glPushMatrix();
        glTranslatef(x, y, 0);
        glScalef(1, 0.85f, 0.1f);
        glColor3f(0.2f, 0.1f, 0.1f);
        draw_outline_text(ctx, "%d", value);
        glPopMatrix();
    };
    label(0.43f, 5.18f, std::sin(3 * t + pi), "Score ");
    number(0.43f, 4.58f, int(state.score));
    label(4.43f, 5.18f, std::sin(3 * t), "Life ");
    number(4.43f, 4.58f, game_life_percent(state.energy));
    glEnable(GL_DEPTH_TEST);
}
