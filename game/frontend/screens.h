#pragma once
// The screens' own callbacks, gathered in the front end's callback table.

void Launch_Enter(void* arg);
void Launch_Update(void* arg);
void Launch_Draw(void* arg);
void Launch_Leave(void* arg);
