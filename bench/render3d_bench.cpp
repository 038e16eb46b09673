// Speed of the mesh rasteriser and of the shape swarms, per call.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "render3d/matrix.h"
#include "render3d/mesh.h"
#include "shapes/shape_anim.h"
#include "tests/kit/meshes.h"
#include "tests/kit/shape_records.h"

namespace {

std::array<uint8_t, 256> ramp_table()
{
    std::array<uint8_t, 256> t{};
    for (int k = 0; k < 256; ++k) t[k] = static_cast<uint8_t>(k);
    return t;
}

void BM_zbuffer_clear(benchmark::State& state)
{
    for (auto _ : state) {
        render3d::zbuffer_clear();
        benchmark::DoNotOptimize(render3d::render_state.zbuffer.data());
    }
}
BENCHMARK(BM_zbuffer_clear);

// A closed 192-vertex, 380-face sphere of radius 2.5 at 19 units, turning from call to call, drawn
// into a cleared ZBuffer (the clear is part of the figure; see BM_zbuffer_clear for its share).
void BM_mesh_render_380_faces(benchmark::State& state)
{
    const test_meshes::OwnedMesh sphere = test_meshes::make_sphere(10, 19, 2.5);
    const render3d::Mesh mesh = sphere.view();
    const auto shade = ramp_table();
    std::vector<uint8_t> target(320 * 200, 0);
    int frame = 0;
    for (auto _ : state) {
        render3d::zbuffer_clear();
        render3d::matrix_identity();
        render3d::matrix_translate(0.0f, 0.0f, -19.0f);
        render3d::matrix_rotate_y(static_cast<float>(frame) * 0.01f);
        render3d::matrix_rotate_x(static_cast<float>(frame) * 0.007f);
        render3d::mesh_render(mesh, render3d::current_matrix(), target, render3d::ShadeTable(shade));
        benchmark::DoNotOptimize(target.data());
        ++frame;
    }
}
BENCHMARK(BM_mesh_render_380_faces);

// The same sphere through the row pass: gathered, then drawn row by row into one cached row (in
// place of the ZBuffer's clear, the drawing and a frame pass reading it back).
void BM_mesh_rows_380_faces(benchmark::State& state)
{
    const test_meshes::OwnedMesh sphere = test_meshes::make_sphere(10, 19, 2.5);
    const render3d::Mesh mesh = sphere.view();
    const auto shade = ramp_table();
    std::array<uint8_t, 320> row{};
    int frame = 0;
    for (auto _ : state) {
        render3d::mesh_rows_begin(render3d::ShadeTable(shade));
        render3d::matrix_identity();
        render3d::matrix_translate(0.0f, 0.0f, -19.0f);
        render3d::matrix_rotate_y(static_cast<float>(frame) * 0.01f);
        render3d::matrix_rotate_x(static_cast<float>(frame) * 0.007f);
        render3d::mesh_rows_add(mesh, render3d::current_matrix());
        for (int y = 0; y < 200; ++y) benchmark::DoNotOptimize(render3d::mesh_rows_next(row.data()));
        ++frame;
    }
}
BENCHMARK(BM_mesh_rows_380_faces);

// 16 trails x 25 octagons, as one frame of the trails scene.
void BM_draw_shape_trails_400(benchmark::State& state)
{
    shapes::shape_anim_init(shape_records::octagon_record(), shape_records::winged_record());
    std::vector<uint8_t> target(320 * 200, 0);
    int32_t t = 0;
    for (auto _ : state) {
        shapes::draw_shape_trails(target, t, 16);
        benchmark::DoNotOptimize(target.data());
        t += 17;
    }
}
BENCHMARK(BM_draw_shape_trails_400);

// 8 trails x 25 winged figures, as one frame of the image-sequence scene.
void BM_draw_oriented_shapes_200(benchmark::State& state)
{
    shapes::shape_anim_init(shape_records::octagon_record(), shape_records::winged_record());
    std::vector<uint8_t> target(320 * 200, 0);
    int32_t t = 0;
    for (auto _ : state) {
        shapes::draw_oriented_shapes(target, t, 8);
        benchmark::DoNotOptimize(target.data());
        t += 17;
    }
}
BENCHMARK(BM_draw_oriented_shapes_200);

}  // namespace
