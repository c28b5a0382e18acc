#pragma once

#include <cstdint>

// The plain fields of a grain size class, in their fixed order: positions 0
// to 40 doubles, 41 a 32-bit class index, 42 a random factor.
struct CVXGrainSizeClassFields
{
    double D = 0.0;
    double D_dot = 0.0;
    double N = 0.0;
    double X_N_av = 0.0;
    double acc_eps = 0.0;
    double acc_eps_equ = 0.0;
    double dd_ex_mobile = 0.0;
    double dd_ex_immobile = 0.0;
    double dd_ex_wall = 0.0;
    double dd_ex_mobile_dot = 0.0;
    double dd_ex_immobile_dot = 0.0;
    double dd_ex_wall_dot = 0.0;
    double dd_int_generation_rate = 0.0;
    double dd_wall_generation_rate = 0.0;
    double dd_ex_mobile_sat = 0.0;
    double dd_ex_immobile_sat = 0.0;
    double dd_ex_wall_sat = 0.0;
    double sgd = 0.0;
    double sgd_dot = 0.0;
    double sgd_sat = 0.0;
    double sgb_misorientation = 0.0;
    double euler_angle_psi = 0.0;
    double euler_angle_theta = 0.0;
    double euler_angle_phi = 0.0;
    double aspect_ratio_x = 0.0;
    double aspect_ratio_y = 0.0;
    double aspect_ratio_z = 0.0;
    double dfm_rexx = 0.0;
    double dfm_gg = 0.0;
    double gb_mob = 0.0;
    double N_dot_rexx_gb = 0.0;
    double N_dot_rexx_psn = 0.0;
    double X_N_av_dot = 0.0;
    double D_rexx = 0.0;
    double sgd_crit_drx = 0.0;
    double rho_crit_drx = 0.0;
    double fit_func = 0.0;
    double D_mean_class = 0.0;
    double gg_wf_class = 0.0;
    double ignore_sgd_in_max_dt = 0.0;
    double sigma_class = 0.0;
    std::int32_t rexx_class_index = 0;
    double rs_h_i_factor = 0.0; // uniform in [0, 1)
};

// The double fields at positions 0 to 40, in order, for code that walks them.
inline constexpr double CVXGrainSizeClassFields::* kGrainSizeClassDoubles[] = {
    &CVXGrainSizeClassFields::D, &CVXGrainSizeClassFields::D_dot, &CVXGrainSizeClassFields::N,
    &CVXGrainSizeClassFields::X_N_av, &CVXGrainSizeClassFields::acc_eps,
    &CVXGrainSizeClassFields::acc_eps_equ, &CVXGrainSizeClassFields::dd_ex_mobile,
    &CVXGrainSizeClassFields::dd_ex_immobile, &CVXGrainSizeClassFields::dd_ex_wall,
    &CVXGrainSizeClassFields::dd_ex_mobile_dot, &CVXGrainSizeClassFields::dd_ex_immobile_dot,
    &CVXGrainSizeClassFields::dd_ex_wall_dot, &CVXGrainSizeClassFields::dd_int_generation_rate,
    &CVXGrainSizeClassFields::dd_wall_generation_rate, &CVXGrainSizeClassFields::dd_ex_mobile_sat,
    &CVXGrainSizeClassFields::dd_ex_immobile_sat, &CVXGrainSizeClassFields::dd_ex_wall_sat,
    &CVXGrainSizeClassFields::sgd, &CVXGrainSizeClassFields::sgd_dot, &CVXGrainSizeClassFields::sgd_sat,
    &CVXGrainSizeClassFields::sgb_misorientation, &CVXGrainSizeClassFields::euler_angle_psi,
    &CVXGrainSizeClassFields::euler_angle_theta, &CVXGrainSizeClassFields::euler_angle_phi,
    &CVXGrainSizeClassFields::aspect_ratio_x, &CVXGrainSizeClassFields::aspect_ratio_y,
    &CVXGrainSizeClassFields::aspect_ratio_z, &CVXGrainSizeClassFields::dfm_rexx,
    &CVXGrainSizeClassFields::dfm_gg, &CVXGrainSizeClassFields::gb_mob,
    &CVXGrainSizeClassFields::N_dot_rexx_gb, &CVXGrainSizeClassFields::N_dot_rexx_psn,
    &CVXGrainSizeClassFields::X_N_av_dot, &CVXGrainSizeClassFields::D_rexx,
    &CVXGrainSizeClassFields::sgd_crit_drx, &CVXGrainSizeClassFields::rho_crit_drx,
    &CVXGrainSizeClassFields::fit_func, &CVXGrainSizeClassFields::D_mean_class,
    &CVXGrainSizeClassFields::gg_wf_class, &CVXGrainSizeClassFields::ignore_sgd_in_max_dt,
    &CVXGrainSizeClassFields::sigma_class,
};

// One grain size class of a kinetics manager. Every construction and every
// copy draws a new random factor in [0, 1), so that two classes never share
// one even when the rest was copied.
struct CVXGrainSizeClass : CVXGrainSizeClassFields
{
    static constexpr int kNumFields = 43;

    CVXGrainSizeClass();
    CVXGrainSizeClass(const CVXGrainSizeClass& other);
    CVXGrainSizeClass& operator=(const CVXGrainSizeClass& other);
};
