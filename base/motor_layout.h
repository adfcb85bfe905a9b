// The motor scene's layout, kept in one place for the three that need it: the scene (which
// builds the road and places the road, the terrain and the bike), the asset generator (which
// builds the room and the bike and carves the road's valley into the terrain's height image) and
// the effect files (which shade by these positions; the effect assembler writes the values
// below into the GLSL piece "motor_layout.glsl").
//
// Units are world units; y is up; the road runs along +x at z = 0. Road points are numbered
// from 0; point i lies at road-local x = road_first_x + 1 + i and the scene draws the road
// shifted by road_offset. Pure data and arithmetic: no allocation, no GL, any thread.
#pragma once

namespace motor_layout {

// The road: a climb of road_climb over the first road_ease_points points, level to point
// road_climb_points, then a descent of road_sink over the next road_ease_points points, level
// again to its end (road_climb_points + road_sink_points points in all).
constexpr double road_first_x = -100;
constexpr int road_climb_points = 750;
constexpr int road_sink_points = 600;
constexpr double road_ease_points = 250;
constexpr double road_climb = 150;
constexpr double road_sink = 50;
constexpr double road_half_width = 4;
// Where the scene draws the road: road-local + offset = world.
constexpr double road_offset_x = -180, road_offset_y = -20.06;

// Road-local height of road point i (fractional i interpolates the same curve).
double road_local_y(double i);
// World height of the road's surface at world x, or a very low value beyond its ends.
double road_world_y(double x);
// World x of road point 0 and of the last point.
constexpr double road_world_first_x = road_first_x + 1 + road_offset_x;
constexpr double road_world_last_x = road_world_first_x + road_climb_points + road_sink_points - 1;

// The terrain: a height image of terrain_image_size square pixels drawn by the height-field
// generator with terrain_cell world units per pixel and terrain_cell * terrain_rise units per
// grey level. The scene places it twice: the first one unturned at terrain_first, the second
// turned half round about y at terrain_second, moved by terrain_second_early_z along z while
// the camera passes it early.
constexpr int terrain_image_size = 128;
constexpr double terrain_cell = 7.5;
constexpr double terrain_rise = 0.03;
constexpr double terrain_first_x = 50, terrain_first_y = -110, terrain_first_z = -50;
constexpr double terrain_second_x = 450, terrain_second_y = -110, terrain_second_z = 160;
constexpr double terrain_second_early_z = -110;

// The room block: 18 x 18 around its origin, 11 high with the floor at y = 0; walls and slabs.
constexpr double room_half = 9.0, room_height = 11.0, room_wall = 0.35, room_slab = 0.45;

// The motorcycle in its own coordinates (x across, y up, z forward): the wheel hubs' height
// and their z, and the headlight and tail light boxes.
constexpr double bike_hub_y = 0.75, bike_rear_hub_z = -1.8, bike_front_hub_z = 1.9;
constexpr double bike_tyre_inner = 0.45, bike_tyre_outer = 0.8, bike_tyre_half_width = 0.3;
constexpr double bike_head_y = 2.28, bike_head_z = 1.78;  // headlight lens centre
constexpr double bike_tail_y = 1.95, bike_tail_z = -1.95; // tail light centre

// The moon that lights the motor scene's surfaces (a direction towards it, not normalised).
constexpr double moon_x = 0.35, moon_y = 0.8, moon_z = -0.5;

}  // namespace motor_layout
