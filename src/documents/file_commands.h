#pragma once

// Open, Save and Save As on the active document.
void mnu_Open_Click();
void mnu_Save_Click();
void mnu_Save_As_Click();
