#pragma once
// Vectors, matrices, sub-matrix views and 3-tensors with caller-chosen index
// bounds. Each block carries one spare element at its front; the pointer handed
// out is shifted so that the first valid index addresses the second element.
// A failed or oversized allocation ends the process through ErrorMsg.
#include "platform/Complex.h"

// Writes "Program run-time error...", the text and "...now exiting to
// system..." to standard error and exits with code 1.
[[noreturn]] void ErrorMsg(const char* error_text);

float* fvector(long nl, long nh);
double* dvector(long nl, long nh);
dComplex* Cvector(long nl, long nh);
int* ivector(long nl, long nh);
unsigned long* lvector(long nl, long nh);
unsigned char* chvector(long nl, long nh);

float** fmatrix(long nrl, long nrh, long ncl, long nch);
double** dmatrix(long nrl, long nrh, long ncl, long nch);
dComplex** Cmatrix(long nrl, long nrh, long ncl, long nch);
int** imatrix(long nrl, long nrh, long ncl, long nch);

float** fsubmatrix(float** a, long oldrl, long oldrh, long oldcl, long oldch, long newrl, long newcl);
double** dsubmatrix(double** a, long oldrl, long oldrh, long oldcl, long oldch, long newrl, long newcl);
dComplex** Csubmatrix(dComplex** a, long oldrl, long oldrh, long oldcl, long oldch, long newrl, long newcl);
int** isubmatrix(int** a, long oldrl, long oldrh, long oldcl, long oldch, long newrl, long newcl);

float*** f3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh);
double*** d3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh);
dComplex*** C3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh);

void free_fvector(float* v, long nl, long nh);
void free_dvector(double* v, long nl, long nh);
void free_Cvector(dComplex* v, long nl, long nh);
void free_ivector(int* v, long nl, long nh);
void free_lvector(unsigned long* v, long nl, long nh);
void free_chvector(unsigned char* v, long nl, long nh);

void free_fmatrix(float** m, long nrl, long nrh, long ncl, long nch);
void free_dmatrix(double** m, long nrl, long nrh, long ncl, long nch);
void free_Cmatrix(dComplex** m, long nrl, long nrh, long ncl, long nch);
void free_imatrix(int** m, long nrl, long nrh, long ncl, long nch);

void free_fsubmatrix(float** b, long nrl, long nrh, long ncl, long nch);
void free_dsubmatrix(double** b, long nrl, long nrh, long ncl, long nch);
void free_Csubmatrix(dComplex** b, long nrl, long nrh, long ncl, long nch);
void free_isubmatrix(int** b, long nrl, long nrh, long ncl, long nch);

void free_f3tensor(float*** t, long nrl, long nrh, long ncl, long nch, long ndl, long ndh);
void free_d3tensor(double*** t, long nrl, long nrh, long ncl, long nch, long ndl, long ndh);
void free_C3tensor(dComplex*** t, long nrl, long nrh, long ncl, long nch, long ndl, long ndh);
